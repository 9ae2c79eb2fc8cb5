/*
 * Lists the stored state mileage calculations with a check box each and previews one report for
 * the checked ones. The list is loaded once, at the first show event, and again when the clerk
 * switches between all and most recent calculations or when a print is refused. Each item carries
 * its state and calculation ID as data; Print gathers these pairs, reads them together and shows
 * the report only if no set has changed in the meantime. Closing gives back the table and the
 * shared query.
 */
#include "tax/setup_mileage_report.h"

#include "tax/tax_form_support.h"

#include "data/data_module.h"
#include "data/db_tools.h"
#include "platform/ui/app_services.h"
#include "platform/ui/date_texts.h"
#include "platform/ui/message_service.h"
#include "reports/report_options_frame.h"
#include "reports/report_run.h"
#include "tax/listed_set_check.h"
#include "tax/qr_mileage_report.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace ledgrix::tax {

const QString NoMileageCalculationsText = QStringLiteral("There are no mileage calculations to report");
const QString CheckOneStateText = QStringLiteral("You must check at least one state to report");

namespace {

data::TzynDataModule& dm() { return data::zynDataModule(); }

// The caption names what the next click will bring, not what the list shows now.
const QString ShowAllCaption = QStringLiteral("Show all calculations for each state");
const QString ShowRecentCaption = QStringLiteral("Show most recent calculation for each state");

// State and ID are stored beside the text, so Print need not parse the padded line.
constexpr int StateRole = Qt::UserRole;
constexpr int IdRole = Qt::UserRole + 1;

}  // namespace

// Pads each value to a fixed width to line up under the heading: the state "TX" becomes two blanks
// and TX, and the ID 57 two blanks and 57. The widths are minimums, so a date longer than 12
// characters is not cut but pushes the ID to the right. A change here needs the same change in the
// heading text.
QString stateCalcListLine(const StateCalcListEntry& e) {
    return QString::asprintf("%4s     %1s    %4s      %5s %-12s  %4d", qPrintable(e.StateId),
                             qPrintable(e.IntervalType), qPrintable(QString::number(e.TaxPeriodNumber)),
                             qPrintable(QString::number(e.TaxYear)),
                             qPrintable(ui::longDate(e.CalculationDate)),
                             static_cast<int>(e.TaxCalculationID));
}

TSetupMileageReport::TSetupMileageReport(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("SetupMileageReport"));
    setWindowTitle(QStringLiteral("Print Mileage Report"));
    m_frame = new reports::ReportOptionsFrame(*this);
    printBtn = m_frame->printBtn();
    closeBtn = m_frame->closeBtn();
    mileageReportStatusBar = m_frame->statusBar();
    mileageReportStatusBar->setObjectName(QStringLiteral("mileageReportStatusBar"));
    // closeBtnClick has to run on Close because the defaulted destructor does not release the
    // table or the query.
    m_frame->setCloseHandler([this] { closeBtnClick(); });
    connect(printBtn, &QPushButton::clicked, this, [this] { printBtnClick(); });

    auto* layout = new QVBoxLayout(this);
    auto* head = new QLabel(QStringLiteral("State     Type    Qtr/Mth      Year  Calc Date     Calc ID"), this);
    // Heading and list share a fixed-width font, as the columns are aligned with blanks only.
    head->setFont(QFont(QStringLiteral("Courier New")));
    layout->addWidget(head);
    stateCalcList = new QListWidget(this);
    stateCalcList->setObjectName(QStringLiteral("stateCalcList"));
    stateCalcList->setFont(QFont(QStringLiteral("Courier New")));
    hint(stateCalcList, QStringLiteral("Select the calculation(s) to report"));
    layout->addWidget(stateCalcList, 1);

    auto* picks = new QHBoxLayout;
    selectallBtn = new QPushButton(QStringLiteral("All"), this);
    selectallBtn->setObjectName(QStringLiteral("selectallBtn"));
    hint(selectallBtn, QStringLiteral("Select all calculations"));
    selectnoneBtn = new QPushButton(QStringLiteral("None"), this);
    selectnoneBtn->setObjectName(QStringLiteral("selectnoneBtn"));
    hint(selectnoneBtn, QStringLiteral("Select no calculations (clear selection)"));
    flipSelBtn = new QPushButton(QStringLiteral("Invert"), this);
    flipSelBtn->setObjectName(QStringLiteral("flipSelBtn"));
    hint(flipSelBtn, QStringLiteral("Invert the selected"));
    // Starts with the caption that RestrictBtnClick gives to mode 1, so m_listMode has to begin at
    // 1 for caption and list to agree.
    RestrictBtn = new QPushButton(ShowAllCaption, this);
    RestrictBtn->setObjectName(QStringLiteral("RestrictBtn"));
    hint(RestrictBtn, QStringLiteral("Show all / most recent calculations for each state"));
    for (QPushButton* b : {selectallBtn, selectnoneBtn, flipSelBtn, RestrictBtn}) picks->addWidget(b);
    layout->addLayout(picks);
    layout->addLayout(m_frame->takeButtonRow());
    layout->addWidget(mileageReportStatusBar);

    connect(selectallBtn, &QPushButton::clicked, this, [this] { selectallBtnClick(); });
    connect(selectnoneBtn, &QPushButton::clicked, this, [this] { selectnoneBtnClick(); });
    connect(flipSelBtn, &QPushButton::clicked, this, [this] { flipSelBtnClick(); });
    connect(RestrictBtn, &QPushButton::clicked, this, [this] { RestrictBtnClick(); });
    resize(520, 360);
}

TSetupMileageReport::~TSetupMileageReport() = default;

void TSetupMileageReport::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormActivate();
}

// Works only once per dialog object, so hiding and showing it again keeps the checks and the list
// mode. With no calculations it disables Print and closes the table at once; otherwise the table
// stays open until closeBtnClick.
void TSetupMileageReport::FormActivate() {
    if (m_activated) return;
    m_activated = true;
    db::Table& sets = dm().StateCalcIdTable;
    data::DBTools().CreateOrOpen(sets);
    if (!sets.active() || sets.isEmpty()) {
        ui::showError(NoMileageCalculationsText);
        m_frame->setPrintAvailable(false);
        for (QPushButton* b : {selectallBtn, selectnoneBtn, flipSelBtn}) b->setEnabled(false);
        data::DBTools().CloseTable(sets);
        return;
    }
    LoadSelectList();
}

// Builds the list anew with nothing checked, so earlier checks are lost on each call.
void TSetupMileageReport::LoadSelectList() {
    stateCalcList->clear();
    for (const StateCalcListEntry& e : loadStateCalcList(m_listMode == 1)) {
        // Passing the list as parent adds the item to it and makes the list its owner; clear()
        // above deletes the old items.
        auto* item = new QListWidgetItem(stateCalcListLine(e), stateCalcList);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        // An item shows a check box only once it has a check state, so setting Unchecked is what
        // makes the box appear.
        item->setCheckState(Qt::Unchecked);
        item->setData(StateRole, e.StateId);
        item->setData(IdRole, e.TaxCalculationID);
    }
}

// From mode 1 the first click goes to 0: the list loads without the restriction and the button
// offers the most recent ones. The mode has to change before the reload, which reads it.
void TSetupMileageReport::RestrictBtnClick() {
    m_listMode = m_listMode == 1 ? 0 : 1;
    RestrictBtn->setText(m_listMode == 1 ? ShowAllCaption : ShowRecentCaption);
    LoadSelectList();
}

// All, None and Invert set check marks and not the list's selection, because Print looks only at
// the marks.
void TSetupMileageReport::selectallBtnClick() {
    for (int i = 0; i < stateCalcList->count(); ++i) stateCalcList->item(i)->setCheckState(Qt::Checked);
}

void TSetupMileageReport::selectnoneBtnClick() {
    for (int i = 0; i < stateCalcList->count(); ++i) stateCalcList->item(i)->setCheckState(Qt::Unchecked);
}

void TSetupMileageReport::flipSelBtnClick() {
    for (int i = 0; i < stateCalcList->count(); ++i) {
        QListWidgetItem* item = stateCalcList->item(i);
        item->setCheckState(item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
}

// Copies the checked pairs in list order and stops with a message if there are none.
void TSetupMileageReport::printBtnClick() {
    std::vector<std::pair<QString, std::int32_t>> sets;
    for (int i = 0; i < stateCalcList->count(); ++i) {
        const QListWidgetItem* item = stateCalcList->item(i);
        if (item->checkState() == Qt::Checked)
            sets.emplace_back(item->data(StateRole).toString(), item->data(IdRole).toInt());
    }
    if (sets.empty()) {
        ui::showError(CheckOneStateText);
        return;
    }
    m_frame->print([this, &sets](reports::ReportRun& run) {
        run.busy();
        MileageReportRead read = readMileageReport(sets);
        // Entry i of read.now must belong to entry i of sets. One changed set refuses the whole
        // report: with three checked and the second deleted, nothing is printed, not even the
        // other two.
        for (std::size_t i = 0; i < sets.size(); ++i) {
            const auto& [state, id] = sets[i];
            if (const std::optional<QString> meanwhile = setChangedMeanwhileText(
                    read.now[i], true, stateSetName(id, state), QStringLiteral("nothing was printed"))) {
                run.idle();
                ui::showError(*meanwhile);
                // Reloading deletes the items, but sets holds its own copies, so state and id do
                // not dangle.
                LoadSelectList();
                return;
            }
        }
        TqrMileageReport form(std::move(read.lines), this);
        run.preview(form, this);
    });
}

// Closes the table that FormActivate opened. The shared query is closed only if it is active but
// unprepared in either case, before the dialog ends.
void TSetupMileageReport::closeBtnClick() {
    data::DBTools().CloseTable(dm().StateCalcIdTable);
    if (dm().adhoc.active()) dm().adhoc.close();
    dm().adhoc.unprepare();
    reject();
}

}  // namespace ledgrix::tax
