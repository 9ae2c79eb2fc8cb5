/*
 * Shows the check and repair run in a dialog, with its progress, its log and a way to print it.
 * The run works on the interface thread inside repairBtnClick(), and its onChecking callback moves
 * the bar and handles waiting input before each table. Stop therefore only sets a flag, which the
 * callback turns into a RepairStopped exception that unwinds to repairBtnClick(). While m_running
 * is set, done() refuses to close the dialog, because the run is still on the stack and uses its
 * members.
 */
#include "shell/repair_db_form.h"

#include "data/db_tools.h"
#include "data/zyn_alias.h"
#include "platform/db/database.h"
#include "platform/db/session.h"
#include "platform/report/preview.h"
#include "platform/ui/app_services.h"
#include "platform/ui/message_service.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QVBoxLayout>

namespace ledgrix::shell {

// Builds the widgets in code and connects them; the log and the progress range are set up later,
// on the first show.
TRepairDbForm::TRepairDbForm(QWidget* owner) : QDialog(owner), m_run(data::DBTools()) {
    setObjectName(QStringLiteral("RepairDbForm"));
    setWindowTitle(QStringLiteral("Check / Repair Data Files"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Progress messages:"), this));
    repairMsg = new QPlainTextEdit(this);
    repairMsg->setObjectName(QStringLiteral("repairMsg"));
    repairMsg->setReadOnly(true);
    // Keeps each log line on one row; long ones are reached by scrolling sideways.
    repairMsg->setLineWrapMode(QPlainTextEdit::NoWrap);
    repairMsg->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    layout->addWidget(repairMsg);

    auto* progress = new QHBoxLayout;
    progress->addWidget(new QLabel(QStringLiteral("Progress:"), this));
    repairProgressBar = new QProgressBar(this);
    repairProgressBar->setObjectName(QStringLiteral("repairProgressBar"));
    repairProgressBar->setTextVisible(false);
    progress->addWidget(repairProgressBar);
    layout->addLayout(progress);
    auto* marks = new QHBoxLayout;
    marks->addWidget(new QLabel(QStringLiteral("0%"), this));
    marks->addStretch();
    marks->addWidget(new QLabel(QStringLiteral("50%"), this));
    marks->addStretch();
    marks->addWidget(new QLabel(QStringLiteral("100%"), this));
    layout->addLayout(marks);

    checking = new QLabel(QStringLiteral("Checking:"), this);
    checking->setObjectName(QStringLiteral("checking"));
    layout->addWidget(checking);

    auto* buttons = new QHBoxLayout;
    repairBtn = new QPushButton(QStringLiteral("&Repair"), this);
    repairBtn->setObjectName(QStringLiteral("repairBtn"));
    repairBtn->setDefault(true);
    printBtn = new QPushButton(QStringLiteral("&Print"), this);
    printBtn->setObjectName(QStringLiteral("printBtn"));
    printBtn->setEnabled(false);
    closeBtn = new QPushButton(QStringLiteral("&Close"), this);
    closeBtn->setObjectName(QStringLiteral("closeBtn"));
    stopBtn = new QPushButton(QStringLiteral("&Stop"), this);
    stopBtn->setObjectName(QStringLiteral("stopBtn"));
    // Push buttons in a dialog are auto-default unless told otherwise, so Enter with the focus
    // here would stop the run.
    stopBtn->setAutoDefault(false);
    stopBtn->setEnabled(false);
    buttons->addStretch();
    buttons->addWidget(repairBtn);
    buttons->addWidget(stopBtn);
    buttons->addWidget(printBtn);
    buttons->addWidget(closeBtn);
    layout->addLayout(buttons);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    layout->addWidget(StatusBar1);

    connect(repairBtn, &QPushButton::clicked, this, &TRepairDbForm::repairBtnClick);
    connect(printBtn, &QPushButton::clicked, this, &TRepairDbForm::printBtnClick);
    // reject() ends in done(), so this button meets the same refusal during a run as Escape does.
    connect(closeBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(stopBtn, &QPushButton::clicked, this, &TRepairDbForm::stopBtnClick);
    repairBtn->setFocus();

    // Runs before each table is checked, called from inside RepairDb::run().
    m_run.onChecking = [this](const QString& name) {
        // The range was counted when the dialog was first shown, so the value is held at the
        // maximum in case more tables are checked than were counted then.
        repairProgressBar->setValue(std::min(repairProgressBar->value() + 1, repairProgressBar->maximum()));
        checking->setText(QStringLiteral("Checking: ") + name);
        // Draws the name at once, since the check that follows keeps the event loop from running.
        checking->repaint();
        // Pending input runs between tables, so that Stop can be clicked.
        ui::processEvents();
        // Thrown between tables, so the table before has been dealt with and the next is not
        // begun. It must pass through the repair engine to reach repairBtnClick().
        if (m_stopRequested)
            throw RepairStopped();
    };
}

TRepairDbForm::~TRepairDbForm() = default;

// A show event also comes when a hidden dialog is shown again; the flag keeps that from wiping the
// log.
void TRepairDbForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_activated)
        FormActivate();
}

// Empties both the text box and the log of the run, since the run itself only appends.
void TRepairDbForm::FormActivate() {
    m_activated = true;
    repairMsg->clear();
    m_run.log().clear();
    int tables = 0;
    try {
        tables = static_cast<int>(db::defaultSession().database(data::zynAlias()).tableNames().size());
    } catch (const std::exception&) {
        // A database that cannot be listed must not keep the dialog from opening, as it may be the
        // very one to repair.
        tables = 0;
    }
    // The maximum is at least 1, because a range of 0 to 0 makes QProgressBar show a busy
    // indicator instead of a value.
    repairProgressBar->setRange(0, std::max(tables, 1));
    repairProgressBar->setValue(0);
    printBtn->setEnabled(false);
}

// Replaces the whole text and scrolls to the end, where the latest lines are.
void TRepairDbForm::showLog() {
    repairMsg->setPlainText(m_run.log().join(QLatin1Char('\n')));
    repairMsg->verticalScrollBar()->setValue(repairMsg->verticalScrollBar()->maximum());
}

// Blocks until the run ends. The log is shown on every way out of the run, also after a stop or an
// error.
void TRepairDbForm::repairBtnClick() {
    if (ui::confirm(QStringLiteral("This may take up to 10 minutes.  Are you sure?"), ui::Buttons::YesCancel)
        != ui::Answer::Yes)
        return;
    m_running = true;
    // A stop asked for earlier must not end the new run at its first table.
    m_stopRequested = false;
    repairBtn->setEnabled(false);
    closeBtn->setEnabled(false);
    stopBtn->setEnabled(true);
    // Puts the buttons and flags back however the function is left. It does so after the message
    // boxes below, so the dialog cannot be closed while one of them is open.
    struct Idle {
        TRepairDbForm& form;
        ~Idle() {
            form.m_running = false;
            form.m_stopRequested = false;
            form.stopBtn->setEnabled(false);
            form.repairBtn->setEnabled(true);
            form.closeBtn->setEnabled(true);
        }
    } idle{*this};
    // RepairStopped is itself a std::exception, so its handler has to come first; otherwise a stop
    // by the user would be shown as an error.
    try {
        m_run.run();
    } catch (const RepairStopped&) {
        showLog();  // what was checked before the stop, without totals
        return;
    } catch (const data::eDBUtilError& e) {
        showLog();
        ui::showError(e.message());
        return;
    } catch (const std::exception& e) {
        showLog();
        ui::showError(QString::fromUtf8(e.what()));
        return;
    }
    showLog();
    ui::showInformation(m_run.summaryText());
    // Reached only when the run finished, so a first run that was stopped or failed leaves Print
    // disabled.
    printBtn->setEnabled(true);
}

std::shared_ptr<const report::Document> TRepairDbForm::logDocument() const {
    return repairLogDocument(QStringLiteral(" Database check results for data ")
                                 + data::DBTools().GetAliasPath(data::zynAlias()),
                             m_run.log());
}

// Gets its click through the processEvents() call in onChecking. A table being checked or repaired
// is finished first, and a click during the last table has no effect.
void TRepairDbForm::stopBtnClick() {
    if (m_running)
        m_stopRequested = true;
}

// Accepting, rejecting and closing the window all pass through here, so this one test covers them.
void TRepairDbForm::done(int result) {
    if (m_running)
        return;  // a run in progress keeps its dialog open
    QDialog::done(result);
}

void TRepairDbForm::printBtnClick() { report::showPreview(logDocument(), this); }

void TRepairDbForm::keyPressEvent(QKeyEvent* event) {
    // Ctrl+W shows the object name of the form in the status bar and goes no further; other keys
    // keep their dialog meaning, such as Escape to close.
    if (event->key() == Qt::Key_W && event->modifiers() == Qt::ControlModifier) {
        StatusBar1->showMessage(objectName());
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace ledgrix::shell
