/*
 * Shows the data summary in an editable text box and lets the user run it again or print it. The
 * first show event calls FormActivate(), which clears the box and then does the same as a press of
 * the Summary button. The lines collect in a list that flush() moves into the box, once after the
 * trip section and once at the end. Printing sends the document of the box as it stands, the
 * user's own edits included.
 */
#include "shell/data_summary_form.h"

#include "data/data_module.h"
#include "data/db_tools.h"
#include "platform/ui/control_helpers.h"
#include "platform/ui/message_service.h"
#include "shell/data_summary.h"

#include <QApplication>
#include <QDate>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QStatusBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QVBoxLayout>

namespace ledgrix::shell {

namespace {

// The hourglass while the summary runs; restored however it ends.
struct WaitCursor {
    // Qt keeps override cursors on a stack, so each one set needs exactly one restore. A copy of
    // this object would restore once too often, hence the deleted copies below.
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;
};

ledgrix::Date today() {
    const QDate d = QDate::currentDate();
    return ledgrix::Date::fromYmd(d.year(), d.month(), d.day());
}

}  // namespace

TdataSummaryForm::TdataSummaryForm(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("dataSummaryForm"));
    ui::actOnOwnKeyReleases(*this);
    setWindowTitle(QStringLiteral("Data Summary"));
    // With CustomizeWindowHint only the hints named here apply, so the title bar is asked for
    // without a close button, and the dialog is left through closeBtn or Escape.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* layout = new QVBoxLayout(this);
    summary = new QPlainTextEdit(this);
    summary->setObjectName(QStringLiteral("summary"));
    summary->setLineWrapMode(QPlainTextEdit::NoWrap);
    summary->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    summary->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    summary->setMinimumSize(640, 420);
    // Tab moves on to the buttons; the clerk reads the text with the arrow keys.
    summary->setTabChangesFocus(true);
    layout->addWidget(summary, 1);

    auto* buttons = new QHBoxLayout;
    summaryBtn = new QPushButton(QStringLiteral("&Summary"), this);
    summaryBtn->setObjectName(QStringLiteral("summaryBtn"));
    printBtn = new QPushButton(QStringLiteral("&Print"), this);
    printBtn->setObjectName(QStringLiteral("printBtn"));
    closeBtn = new QPushButton(QStringLiteral("&Close"), this);
    closeBtn->setObjectName(QStringLiteral("closeBtn"));
    buttons->addWidget(summaryBtn);
    buttons->addWidget(printBtn);
    buttons->addStretch(1);
    buttons->addWidget(closeBtn);
    layout->addLayout(buttons);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    layout->addWidget(StatusBar1);

    connect(summaryBtn, &QPushButton::clicked, this, &TdataSummaryForm::summaryBtnClick);
    connect(printBtn, &QPushButton::clicked, this, &TdataSummaryForm::printBtnClick);
    connect(closeBtn, &QPushButton::clicked, this, &QDialog::reject);
}

TdataSummaryForm::~TdataSummaryForm() = default;

void TdataSummaryForm::FormActivate() {
    summary->clear();
    summaryBtnClick();
    // The summary opens at its first line (the alias, the date), the caret there.
    summary->moveCursor(QTextCursor::Start);
    summary->ensureCursorVisible();
}

void TdataSummaryForm::flush(QStringList& lines) {
    for (const QString& line : lines)
        summary->appendPlainText(line);
    lines.clear();
}

// Appends below what the box already holds; only FormActivate() clears it first.
void TdataSummaryForm::summaryBtnClick() {
    QStringList lines;
    QString failure;
    {
        WaitCursor wait;
        try {
            // flush() empties the list, so the flush after the run writes only the later sections.
            // repaint() draws at once, because no event loop runs between the queries to do it.
            DataSummary(data::zynDataModule(), data::DBTools()).append(lines, today(), [this, &lines] {
                flush(lines);
                repaint();
            });
        } catch (const eDataSummaryError& e) {
            failure = e.message();
        }
        // Also reached after a failure, so the sections finished before the error still appear.
        flush(lines);
    }
    // The message waits until WaitCursor is gone; shown inside the block it would appear under the
    // hourglass.
    if (!failure.isEmpty())
        ui::showError(failure);
}

void TdataSummaryForm::printBtnClick() {
    if (ui::confirm(QStringLiteral("Ready to print"), ui::Buttons::YesCancel) != ui::Answer::Yes)
        return;
    QPrinter printer;
    printer.setDocName(QStringLiteral("Data Summary"));
    if (!printer.isValid()) {
        ui::showError(QStringLiteral("No printer is available"));
        return;
    }
    summary->document()->print(&printer);
}

// Spontaneous show events come from the window system, for instance when a minimized window
// returns. The flag is never reset, so the summary runs by itself once per dialog object and a
// later show keeps the text.
void TdataSummaryForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_activated && !event->spontaneous()) {
        m_activated = true;
        FormActivate();
    }
}

// Escape goes through the button's click, so it ends the dialog on the same path as the mouse
// does. Ctrl+W shows the dialog's object name in the status bar.
void TdataSummaryForm::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape)
        closeBtn->click();
    else if (event->key() == Qt::Key_W && (event->modifiers() & Qt::ControlModifier))
        StatusBar1->showMessage(objectName());
    else
        QDialog::keyReleaseEvent(event);
}

}  // namespace ledgrix::shell
