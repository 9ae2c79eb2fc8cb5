/*
 * Lets the user pick trips and an error level, runs the optional repairs and then the check, and
 * prints, saves or copies the findings. The constructor builds and wires the controls and reads
 * the trip dates; the first show then selects the previous quarter. During a run, repairs and
 * check add lines to one shared list, whose listener appends them to the memo, and the output
 * handlers read the memo back. Events are handled while a run is on, so a running flag blocks a
 * second run and closing, and the Stop button can raise the flag that the check tests.
 */
#include "tax/ck_exception_form.h"

#include "data/zyn_alias.h"
#include "reports/date_range_box.h"
#include "platform/ui/control_helpers.h"
#include "platform/ui/file_listing.h"
#include "platform/ui/date_box.h"
#include "platform/ui/qt_dates.h"

#include "tax/data_error_check.h"
#include "tax/data_error_repairs.h"

#include "data/data_module.h"
#include "data/date_utils.h"
#include "data/db_tools.h"
#include "platform/ui/odometer.h"
#include "platform/ui/radio_group_box.h"
#include "platform/report/preview.h"
#include "platform/report/report_generator.h"
#include "platform/report/run_context.h"
#include "platform/ui/app_services.h"
#include "platform/ui/message_service.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QClipboard>
#include <QDateEdit>
#include <QDir>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSaveFile>
#include <QStatusBar>
#include <QVBoxLayout>

namespace ledgrix::tax {

using ledgrix::Date;

namespace {

// The report date box, with its hint also as its tool tip.
QDateEdit* dateEdit(QWidget* parent, const QString& name, const QString& hintText) {
    // The hint is passed on to the shared date box and set again here as the tool tip.
    QDateEdit* edit = reports::reportDateEdit(parent, name, hintText);
    edit->setToolTip(hintText);
    return edit;
}

ui::TOdometer* counter(QWidget* parent, const QString& name) {
    auto* odometer = new ui::TOdometer(parent);
    odometer->setObjectName(name);
    odometer->setAnimationType(ui::TAnimationType::atSynchronous);
    odometer->SetFrameInterval(30);
    odometer->SetBaseType(ui::TBaseType::btDecimal);
    odometer->SetDigitCount(4);
    odometer->setIncTopToBottom(false);
    odometer->SetValue(0);
    return odometer;
}

// Printed lines are cut to the width of the fixed-pitch page line.
constexpr int PrintedLineChars = 110;

}  // namespace

// The dialog's view of a running check.
class TckExceptionForm::Progress final : public CheckProgress {
public:
    // Holds the form by reference, so it must not outlive it; checkBtnClick keeps it on the stack
    // for one run.
    explicit Progress(TckExceptionForm& form) : m_form(form) {}
    void started(int trips) override {
        // With a range of 0 to 0 a QProgressBar shows an endless busy animation, so an empty trip
        // table gets the range 0 to 1.
        m_form.ckProgress->setRange(0, std::max(trips, 1));
        m_form.ckProgress->setValue(0);
        m_form.abortBtn->setEnabled(true);
    }
    void advanced(int position) override { m_form.ckProgress->setValue(position); }
    void counts(int errors, int warnings) override {
        m_form.eCountO->SetValue(static_cast<std::uint32_t>(errors));
        m_form.wCountO->SetValue(static_cast<std::uint32_t>(warnings));
    }
    void finished() override { m_form.abortBtn->setEnabled(false); }

private:
    TckExceptionForm& m_form;
};

// The controls are raw pointers owned by their Qt parents, so nothing here deletes them. The
// signals are connected once all the controls exist, and the trip dates are read last.
TckExceptionForm::TckExceptionForm(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("ckExceptionForm"));
    ui::actOnOwnKeyReleases(*this);
    setWindowTitle(QStringLiteral("Check Data For Errors"));
    setSizeGripEnabled(true);
    auto* root = new QVBoxLayout(this);

    ckMemo = new QPlainTextEdit(this);
    ckMemo->setObjectName(QStringLiteral("ckMemo"));
    ckMemo->setLineWrapMode(QPlainTextEdit::NoWrap);
    // The clerk reads, selects and copies the findings; Tab goes on to the next control.
    ckMemo->setReadOnly(true);
    ckMemo->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    ckMemo->setTabChangesFocus(true);
    ckMemo->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ckMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    root->addWidget(ckMemo, 1);

    auto* controls = new QHBoxLayout;
    root->addLayout(controls);

    gbRangeDates = new QGroupBox(QStringLiteral("Check &Errors for "), this);
    auto* rangeLayout = new QGridLayout(gbRangeDates);
    rbAllData = new QRadioButton(QStringLiteral("all Data"), gbRangeDates);
    rbCurrentQuarter = new QRadioButton(QStringLiteral("the Current Quarter"), gbRangeDates);
    rbPreviousQuarter = new QRadioButton(QStringLiteral("the Previous Quarter"), gbRangeDates);
    rbDateRange = new QRadioButton(QStringLiteral("this Date Range"), gbRangeDates);
    rangeStartDate = dateEdit(gbRangeDates, QStringLiteral("rangeStartDate"),
                              QStringLiteral("Enter the beginning date of the date range"));
    rangeEndDate = dateEdit(gbRangeDates, QStringLiteral("rangeEndDate"),
                            QStringLiteral("Enter the ending date of the date range"));
    rangeLayout->addWidget(rbAllData, 0, 0, 1, 2);
    rangeLayout->addWidget(rbCurrentQuarter, 1, 0, 1, 2);
    rangeLayout->addWidget(rbPreviousQuarter, 2, 0, 1, 2);
    rangeLayout->addWidget(rbDateRange, 3, 0, 1, 2);
    rangeLayout->addWidget(new QLabel(QStringLiteral("Start Date:"), gbRangeDates), 4, 0);
    rangeLayout->addWidget(rangeStartDate, 4, 1);
    rangeLayout->addWidget(new QLabel(QStringLiteral("End Date:"), gbRangeDates), 5, 0);
    rangeLayout->addWidget(rangeEndDate, 5, 1);
    controls->addWidget(gbRangeDates);

    // The captions must stay in the order of ErrorLevel, because level() casts the chosen index
    // straight to that type.
    rgErrorLevel = new ui::RadioGroupBox(
        QStringLiteral("Error &Level to Report"),
        {QStringLiteral("All Errors"), QStringLiteral("Warnings and Fatal Errors"), QStringLiteral("Fatal Errors Only")},
        this);
    rgErrorLevel->setObjectName(QStringLiteral("rgErrorLevel"));
    rgErrorLevel->item(2)->setChecked(true);
    controls->addWidget(rgErrorLevel);

    auto* optionBox = new QGroupBox(QStringLiteral("Option"), this);
    auto* optionLayout = new QVBoxLayout(optionBox);
    checkBtn = new QPushButton(QStringLiteral("&Check"), optionBox);
    checkBtn->setObjectName(QStringLiteral("checkBtn"));
    checkBtn->setDefault(true);
    closeBtn = new QPushButton(QStringLiteral("Close"), optionBox);
    closeBtn->setObjectName(QStringLiteral("closeBtn"));
    cbFixErrors = new QCheckBox(QStringLiteral("Fix errors where possible"), optionBox);
    cbFixErrors->setObjectName(QStringLiteral("cbFixErrors"));
    cbFixErrors->setChecked(true);
    optionLayout->addWidget(checkBtn);
    optionLayout->addWidget(closeBtn);
    optionLayout->addWidget(cbFixErrors);
    controls->addWidget(optionBox);

    auto* outputBox = new QGroupBox(QStringLiteral("Output"), this);
    auto* outputLayout = new QGridLayout(outputBox);
    printBtn = new QPushButton(QStringLiteral("&Print"), outputBox);
    printBtn->setObjectName(QStringLiteral("printBtn"));
    saveBtn = new QPushButton(QStringLiteral("&Save"), outputBox);
    saveBtn->setObjectName(QStringLiteral("saveBtn"));
    clipboardBtn = new QPushButton(QStringLiteral("Clip&board"), outputBox);
    clipboardBtn->setObjectName(QStringLiteral("clipboardBtn"));
    abortBtn = new QPushButton(QStringLiteral("Stop"), outputBox);
    abortBtn->setObjectName(QStringLiteral("abortBtn"));
    // Stop is enabled only between started() and finished() of the progress object, so it stays
    // off while the repairs run.
    abortBtn->setEnabled(false);
    SpeedButton1 = new QPushButton(QStringLiteral("?"), outputBox);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    outputLayout->addWidget(printBtn, 0, 0);
    outputLayout->addWidget(saveBtn, 0, 1);
    outputLayout->addWidget(clipboardBtn, 1, 0);
    outputLayout->addWidget(abortBtn, 1, 1);
    outputLayout->addWidget(SpeedButton1, 2, 0);
    controls->addWidget(outputBox);

    auto* progressBox = new QGroupBox(QStringLiteral("Progress"), this);
    auto* progressLayout = new QHBoxLayout(progressBox);
    ckProgress = new QProgressBar(progressBox);
    ckProgress->setObjectName(QStringLiteral("ckProgress"));
    ckProgress->setValue(0);
    wCountO = counter(progressBox, QStringLiteral("wCountO"));
    eCountO = counter(progressBox, QStringLiteral("eCountO"));
    progressLayout->addWidget(ckProgress, 1);
    progressLayout->addWidget(ui::headingLabel(QStringLiteral("Warn"), progressBox));
    progressLayout->addWidget(wCountO);
    progressLayout->addWidget(ui::headingLabel(QStringLiteral("Errors"), progressBox));
    progressLayout->addWidget(eCountO);
    root->addWidget(progressBox);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    root->addWidget(StatusBar1);

    // Findings appear in the memo as they are made. Clearing the list does not reach this
    // listener, so the memo has to be cleared separately.
    m_list.onLine = [this](const QString& line) { ckMemo->appendPlainText(line); };

    // The clicked signal comes from the user and not from setChecked, so the handlers can check
    // their own button without being called again.
    connect(rbAllData, &QRadioButton::clicked, this, [this] { rbAllDataClick(); });
    connect(rbCurrentQuarter, &QRadioButton::clicked, this, [this] { rbCurrentQuarterClick(); });
    connect(rbPreviousQuarter, &QRadioButton::clicked, this, [this] { rbPreviousQuarterClick(); });
    connect(rbDateRange, &QRadioButton::clicked, this, [this] { rbDateRangeClick(); });
    // A date picked in the calendar chooses the date range; a typed one does not.
    for (auto [edit, handler] : {std::pair{rangeStartDate, &TckExceptionForm::rangeStartDateAcceptDate},
                                 std::pair{rangeEndDate, &TckExceptionForm::rangeEndDateAcceptDate}}) {
        // Qt returns a calendar only for an edit whose calendar pop-up is on; the connections
        // below depend on that.
        QCalendarWidget* calendar = edit->calendarWidget();
        // The handler is copied into the lambda, since the loop variable is gone by the time the
        // signal arrives. One pick may raise both signals, which does no harm because the handler
        // merely checks a button.
        connect(calendar, &QCalendarWidget::clicked, this, [this, h = handler] { (this->*h)(); });
        connect(calendar, &QCalendarWidget::activated, this, [this, h = handler] { (this->*h)(); });
    }
    connect(checkBtn, &QPushButton::clicked, this, [this] { checkBtnClick(); });
    // Close takes the same way as the window's close button, through reject(), and so obeys the
    // running flag.
    connect(closeBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(abortBtn, &QPushButton::clicked, this, [this] { abortBtnClick(); });
    connect(printBtn, &QPushButton::clicked, this, [this] { printBtnClick(); });
    connect(saveBtn, &QPushButton::clicked, this, [this] { saveBtnClick(); });
    connect(clipboardBtn, &QPushButton::clicked, this, [this] { clipboardBtnClick(); });
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { SpeedButton1Click(); });

    FormCreate();
}

// Defined here and not in the header, because the unique_ptr member needs the full QPrinter type
// to destroy it and the header only declares that class.
TckExceptionForm::~TckExceptionForm() = default;

// ---- creation and show

void TckExceptionForm::FormCreate() {
    // The dates are read once per dialog, so trips added while it is open do not move the dates
    // that "all Data" shows.
    const TripStartDates dates = tripStartDates();
    m_earliest = dates.earliest;
    m_latest = dates.latest;
}

void TckExceptionForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // A dialog gets a show event each time it is shown again. The flag limits the initial choice
    // to the first one, so later shows keep what the user has selected.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

// The last call decides the opening state: the previous quarter is selected and its dates replace
// those of the whole table.
void TckExceptionForm::FormShow() {
    setDates(m_earliest, m_latest);
    rbAllDataClick();
    rbPreviousQuarterClick();
}

void TckExceptionForm::setDates(Date start, Date end) {
    rangeStartDate->setDate(toQDate(start));
    rangeEndDate->setDate(toQDate(end));
}

// Radio buttons with the same parent exclude each other, so checking one clears the other three.
void TckExceptionForm::choose(QRadioButton* button) { button->setChecked(true); }

// The dates filled in here inform the user; tripKeyRange does not use them when all data is
// chosen.
void TckExceptionForm::rbAllDataClick() {
    choose(rbAllData);
    setDates(m_earliest, m_latest);
}

void TckExceptionForm::rbCurrentQuarterClick() {
    choose(rbCurrentQuarter);
    // Today is read once for both bounds, so they cannot come from different quarters if midnight
    // passes in between.
    const Date today = ui::dateFormat().today();
    setDates(data::TdateUtils::QuarterStart(today), data::TdateUtils::QuarterEnd(today));
}

void TckExceptionForm::rbPreviousQuarterClick() {
    choose(rbPreviousQuarter);
    const Date today = ui::dateFormat().today();
    setDates(data::TdateUtils::PreviousQuarterStart(today), data::TdateUtils::PreviousQuarterEnd(today));
}

// Leaves both dates as they stand, so the user can start from those of the previous choice and
// adjust them.
void TckExceptionForm::rbDateRangeClick() { choose(rbDateRange); }
void TckExceptionForm::rangeStartDateAcceptDate() { rbDateRangeClick(); }
void TckExceptionForm::rangeEndDateAcceptDate() { rbDateRangeClick(); }

// Only "all Data" sets the flag. The two quarter buttons and the date range all use what the date
// boxes hold, so a date typed over a quarter counts even though the quarter button stays checked.
CheckRange TckExceptionForm::range() const {
    return {rbAllData->isChecked(), fromQDate(rangeStartDate->date()), fromQDate(rangeEndDate->date())};
}

// An index below zero means that no item is chosen and falls back to fatal errors only. Otherwise
// the index is the enum value: item 1 gives WarningsAndFatal.
ErrorLevel TckExceptionForm::level() const {
    const int item = rgErrorLevel->itemIndex();
    return item < 0 ? ErrorLevel::FatalOnly : static_cast<ErrorLevel>(item);
}

// ---- the run

void TckExceptionForm::reject() {
    // QDialog sends Escape and the window's close button here too. Returning without calling the
    // base keeps the window open, so the form outlives the run that is using its list and
    // controls.
    if (!m_running) QDialog::reject();
}

// One run goes through clearing, the optional repairs, the check and a closing message. A declined
// confirmation or failed repairs end it before the check.
void TckExceptionForm::checkBtnClick() {
    if (m_running) return;
    // The queue runs during the run: no second run, no close, until it ends.
    struct Running {
        TckExceptionForm& form;
        explicit Running(TckExceptionForm& f) : form(f) { set(true); }
        // Runs on each way out, early returns and exceptions included, so the buttons cannot stay
        // disabled. Stop is not among them, as the progress object switches it.
        ~Running() { set(false); }
        void set(bool on) {
            form.m_running = on;
            for (QPushButton* button : {form.checkBtn, form.closeBtn, form.printBtn, form.saveBtn, form.clipboardBtn})
                button->setEnabled(!on);
        }
    } running(*this);
    data::zynDataModule().ClearTripFilters();
    // The memo mirrors only lines being added, so memo and list are emptied together to keep them
    // in step.
    ckMemo->clear();
    m_list.clear();
    Progress progress(*this);
    // The counters start each run from zero, as the list does.
    progress.counts(0, 0);
    if (cbFixErrors->isChecked()) {
        // Any answer but Yes ends the whole run, not just the repairs. To check without repairing,
        // the user has to clear the box first.
        if (ui::confirm(QStringLiteral("Warning. This routine may delete or alter data records! You should have a "
                                       "current backup of your data before proceeding. Continue with data "
                                       "correction?"),
                        ui::Buttons::YesCancel) != ui::Answer::Yes)
            return;
        // The repairs come first, so the check sees the repaired data, and their lines stand above
        // the check's in the list. They get neither the stop flag nor the progress object, so Stop
        // cannot interrupt them.
        const DataErrorRepairs::Result fixed = DataErrorRepairs(m_list).FixDataErrors(range());
        // A failure skips the check. An empty error text means that no box is shown here; any
        // other outcome goes on to the check.
        if (fixed.outcome == DataErrorRepairs::Outcome::Failed) {
            if (!fixed.error.isEmpty()) ui::showError(fixed.error);
            return;
        }
    }
    const DataErrorCheck::Result checked = DataErrorCheck(m_list, m_stop, progress).DBExceptionCheck(range(), level());
    // The counters end on the final counts, not on those of the last tenth trip.
    progress.counts(checked.errors, checked.warnings);
    switch (checked.outcome) {
    case DataErrorCheck::Outcome::Completed:
    // A stopped run ends with the same message as a full one, and the list keeps the findings made
    // up to the stop.
    case DataErrorCheck::Outcome::Stopped: ui::showInformation(QStringLiteral("Error check complete")); break;
    case DataErrorCheck::Outcome::Failed:
        ui::showError(QStringLiteral("The error check could not be completed; the list holds the findings made "
                                     "before the failure.\r\n\r\n") +
                      checked.error);
        break;
    case DataErrorCheck::Outcome::NotOpened: break;  // the table's own box was shown
    }
}

// Only raises the flag; the check ends when it next tests it. The click can arrive during a run
// because events are still being handled.
void TckExceptionForm::abortBtnClick() { m_stop.set = true; }

// ---- output

QStringList TckExceptionForm::listLines() const {
    // Read from the memo, so Print and Save give what the user sees. Splitting an empty text would
    // give one empty line, hence the separate case for no lines.
    const QString text = ckMemo->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

// Cuts long lines into pieces of PrintedLineChars, each printed as a row of its own: a line of 250
// characters becomes rows of 110, 110 and 30.
std::shared_ptr<const report::Document> TckExceptionForm::findingsDocument(const QStringList& lines,
                                                                           const QString& title) {
    QStringList printed;
    for (const QString& line : lines) {
        // The cutting loop adds nothing for an empty line, so it is added here to keep the blank
        // row in print.
        if (line.isEmpty()) printed << line;
        for (qsizetype at = 0; at < line.size(); at += PrintedLineChars) printed << line.mid(at, PrintedLineChars);
    }
    report::ReportDefinition definition;
    definition.name = QStringLiteral("ckMemo");
    definition.caption = title;
    const report::Font font = report::Font::fixed(8.0);
    // The row number counts the rows already begun: with three lines, 0, 1 and 2 ask for another
    // row and 3 ends the report.
    definition.needData = [count = printed.size()](report::RunContext& run) { return run.rowNumber() < count; };
    report::Band detail(QStringLiteral("ckMemoLine"), font.lineHeight());
    // The row being printed is already counted, so row 1 shows the entry at index 0. The lambda
    // holds its own copy of the lines and does not depend on this function's locals.
    detail.add(report::computedText({0, 0, definition.contentWidth(), font.lineHeight()},
                                    [printed](report::BandPrint& band) {
                                        return printed.value(band.run().rowNumber() - 1);
                                    },
                                    font));
    definition.detail = std::move(detail);
    return report::generateReport(definition);
}

// Created on the first Print; later calls return the same object, with the settings it has by
// then.
QPrinter& TckExceptionForm::printer() {
    if (!m_printer) m_printer = std::make_unique<QPrinter>();
    return *m_printer;
}

void TckExceptionForm::printBtnClick() {
    // The heading is made at this moment, so it carries the time of printing, not that of the
    // check. It serves as both the print job's name and the report's caption.
    const QString title = checkHeading();
    QPrinter& target = printer();
    target.setDocName(title);
    // The document is a temporary that lives until this call returns, so printing must be done
    // with it by then.
    report::printWithDialog(*findingsDocument(listLines(), title), target,
                            {QStringLiteral("To keep the list as a text file, click Save."),
                             QStringLiteral("click Save to keep the list as a text file.")},
                            this);
}

void TckExceptionForm::saveBtnClick() {
    // The dialog opens in the data directory, with a file name already suggested.
    const QString dataDir = data::DBTools().GetAliasPath(data::zynAlias());
    QFileDialog errorSave(this, QStringLiteral("Save Fuel Tax Errors"), dataDir, QStringLiteral("Text File (*.txt)"));
    errorSave.setObjectName(QStringLiteral("errorSave"));
    errorSave.setAcceptMode(QFileDialog::AcceptSave);
    errorSave.setFileMode(QFileDialog::AnyFile);
    ui::listByNameOnly(errorSave);
    // Added when the user types a name without an extension, so "list" is saved as "list.txt".
    errorSave.setDefaultSuffix(QStringLiteral("txt"));
    errorSave.selectFile(QStringLiteral("lxError.txt"));
    if (ui::showModal(errorSave, [&errorSave] { return errorSave.exec(); }) != QDialog::Accepted) return;
    const QStringList files = errorSave.selectedFiles();
    if (files.isEmpty()) return;
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves an existing file of that name as it was.
    QSaveFile file(files.front());
    QByteArray text;
    // Each line, the last included, ends in a single line feed, in the system's local encoding;
    // characters that encoding lacks are lost. An empty list gives an empty file.
    for (const QString& line : listLines()) text += line.toLocal8Bit() + '\n';
    // The three steps run in this order and stop at the first failure, so a short write is not
    // committed. Each failure leads to the same message.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size() || !file.commit())
        ui::showError(QStringLiteral("Unable to write the file ") + QDir::toNativeSeparators(files.front()));
}

void TckExceptionForm::clipboardBtnClick() {
    // Copies the whole list, whatever part of it is selected.
    QGuiApplication::clipboard()->setText(ckMemo->toPlainText());
    ui::showInformation(QStringLiteral("Text has been copied to clipboard"));
}

// The three categories match the "Note: ", "Warning: " and "Error: " prefixes that
// WriteErrorToMemo puts before a finding, so a change to one calls for a change to the other.
QString TckExceptionForm::helpText() {
    return QStringLiteral(
        "Data errors are broken into three categories:\r\n\r\n"
        "* Notes * indicate a potential problem, such as a trip with no associated revenue entries.\r\n\r\n"
        "* Warnings * indicate a problem that may cause calculations or reports to be inaccurate or incomplete, "
        "such as a mileage entry with a date that is outside its associated trip dates.\r\n\r\n"
        "* Fatal Errors * indicate a problem that will cause calculations or reports to be inaccurate or "
        "incomplete, such as a fuel purchase with no associated state.\r\n\r\n"
        "The error messages show the category, a brief description of the problem, and the associated table "
        "name.\r\n\r\n"
        "You should correct all Errors and evaluate all Warnings prior to calculating taxes.");
}

void TckExceptionForm::SpeedButton1Click() { ui::showInformation(helpText()); }

void TckExceptionForm::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        // Clicking a disabled button does nothing, so Escape has no effect here while a run is on.
        closeBtn->click();
        return;
    }
    // Ctrl must still be held when W is released. The status bar then shows the form's object
    // name, "ckExceptionForm".
    if (event->key() == Qt::Key_W && (event->modifiers() & Qt::ControlModifier)) {
        StatusBar1->showMessage(objectName());
        return;
    }
    QDialog::keyReleaseEvent(event);
}

}  // namespace ledgrix::tax
