/*
 * Lets the clerk pick one calculation set and previews its report. Showing the dialog runs
 * FormActivate, which fills the grid from the shared query `adhoc`; chosenSet later reads the
 * chosen row back from that same query, so it has to stay open between the two. Printing takes
 * only the id and date from the list, reads the figures afresh from the database, and then lists
 * the sets again. FormClose gives back the query and, if this dialog opened it, the tax id table.
 */
#include "tax/ifta_report_setup_form.h"

#include "data/data_module.h"
#include "data/db_tools.h"
#include "platform/ui/dataset_model.h"
#include "platform/ui/message_service.h"
#include "reports/report_options_frame.h"
#include "tax/ifta_report_data.h"
#include "tax/qr_ifta.h"
#include "tax/tax_report_lists.h"
#include "tax/tax_sql.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStatusBar>
#include <QVBoxLayout>

namespace ledgrix::tax {

namespace {

data::TzynDataModule& dm() { return data::zynDataModule(); }

}  // namespace

TIFTAReportSetupForm::TIFTAReportSetupForm(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("IFTAReportSetupForm"));
    setWindowTitle(QStringLiteral("IFTA Report Setup"));
    m_frame = new reports::ReportOptionsFrame(*this);
    m_frame->setNameKey(reports::ReportOptionsFrame::NameKey::WithOrWithoutCtrl);
    printBtn = m_frame->printBtn();
    printBtn->setToolTip(QStringLiteral("Print the selected IFTA report"));
    closebtn = m_frame->closeBtn();
    closebtn->setObjectName(QStringLiteral("closebtn"));
    iftaReportStatusBar = m_frame->statusBar();
    iftaReportStatusBar->setObjectName(QStringLiteral("iftaReportStatusBar"));
    connect(printBtn, &QPushButton::clicked, this, [this] { printBtnClick(); });

    CalcIdList = new ui::DatasetGrid(this);
    CalcIdList->setObjectName(QStringLiteral("CalcIdList"));
    reports::showRows(*CalcIdList, reports::SetListRows);

    auto* options = new QGroupBox(QStringLiteral("IFTA Report Options from Company Preferences"), this);
    repFullstateNameCB = new QCheckBox(QStringLiteral("Report Full State Name on IFTA Report"), options);
    repFullstateNameCB->setObjectName(QStringLiteral("repFullstateNameCB"));
    repFuelTypeCB = new QCheckBox(QStringLiteral("Report Fuel Type on IFTA Report"), options);
    repFuelTypeCB->setObjectName(QStringLiteral("repFuelTypeCB"));
    // The `clicked` signal comes from a click and not from setChecked, so loading the defaults in
    // FormActivate does not reach these handlers.
    connect(repFullstateNameCB, &QCheckBox::clicked, this, [this] { repFullstateNameCBClick(); });
    connect(repFuelTypeCB, &QCheckBox::clicked, this, [this] { repFuelTypeCBClick(); });
    auto* optionsLayout = new QVBoxLayout(options);
    optionsLayout->addWidget(repFullstateNameCB);
    optionsLayout->addWidget(repFuelTypeCB);

    prevQuarterBalanceDue = new QLineEdit(QStringLiteral("0.00"), this);
    prevQuarterBalanceDue->setObjectName(QStringLiteral("prevQuarterBalanceDue"));

    // The note reads whole under the list, which takes the height to spare.
    auto* note = new QLabel(QStringLiteral(
        "The list shows all unposted calculation sets. The type 'F' marks a calculation for the entire fleet, 'G' a "
        "calculation for a single group. The report uses the row marked in the grid's left column."), this);
    note->setWordWrap(true);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(CalcIdList, 1);
    layout->addWidget(note);
    layout->addWidget(options);
    auto* balanceRow = new QHBoxLayout;
    balanceRow->addWidget(new QLabel(QStringLiteral("Balance Due from Previous Quarter:"), this));
    balanceRow->addWidget(prevQuarterBalanceDue);
    balanceRow->addStretch(1);
    layout->addLayout(balanceRow);
    layout->addLayout(m_frame->takeButtonRow());
    layout->addWidget(iftaReportStatusBar);
    resize(640, 420);
}

TIFTAReportSetupForm::~TIFTAReportSetupForm() {
    try {
        // The child widgets are deleted by the base class destructor, after this body, so the grid
        // still exists when FormClose detaches it.
        FormClose();
    } catch (...) {
        // closing a table or a query does not fail in practice; a destructor never throws
    }
}

void TIFTAReportSetupForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Qt also sends a show event when a minimised window is restored, so this can run several
    // times in one dialog's life; each run lists the sets anew.
    FormActivate();
}

// The grid lets go of the query before it is closed, so it is never left bound to a closed one.
void TIFTAReportSetupForm::releaseList() {
    CalcIdList->setDataset(nullptr);
    if (dm().adhoc.active()) dm().adhoc.close();
    dm().adhoc.unprepare();
}

// Leaves early when the table cannot be opened or no set is found. In both cases Print is off and
// the two option boxes keep their state.
void TIFTAReportSetupForm::FormActivate() {
    if (!dm().TaxIdTable.active()) {
        if (!data::DBTools().CreateOrOpen(dm().TaxIdTable)) {
            m_frame->setPrintAvailable(false);
            return;
        }
        // Remembered so that FormClose closes the table only if it was opened here; one that was
        // already open stays open for its other users.
        m_openedTaxId = true;
    }
    db::Query& list = dm().adhoc;
    CalcIdList->setDataset(nullptr);
    openUnpostedTaxCalcs(list, UnpostedTaxCalcs::Quarters);
    if (list.isEmpty()) {
        ui::showError(NoIftaCalculationsText);
        m_frame->setPrintAvailable(false);
        return;
    }
    // The list's own column names stay for reading the chosen set back; the
    // clerk reads the titles, each column as wide as its title and values.
    std::vector<ui::GridColumn> columns;
    for (const auto& [field, title] : unpostedTaxCalcTitles()) columns.push_back({field, title});
    CalcIdList->setDataset(&list, columns);
    CalcIdList->resizeColumnsToContents();
    CalcIdList->setMinimumWidth(CalcIdList->fullWidth());  // every column whole, Fleet MPG with its decimals
    m_frame->setPrintAvailable(true);

    // The company's defaults, without the note.
    m_noteHeld = true;
    const IftaReportDefaults defaults = readIftaReportDefaults();
    repFullstateNameCB->setChecked(defaults.fullStateName);
    repFuelTypeCB->setChecked(defaults.fuelType);
    // From here the first click on either box shows the note; each activation that finds sets arms
    // it again.
    m_noteHeld = false;
}

void TIFTAReportSetupForm::optionsNote() {
    if (m_noteHeld) return;
    // One hold serves both boxes: after a note for the first box, a click on the second stays
    // silent too.
    m_noteHeld = true;
    ui::showInformation(OptionsNoteText);
}

void TIFTAReportSetupForm::repFullstateNameCBClick() { optionsNote(); }
void TIFTAReportSetupForm::repFuelTypeCBClick() { optionsNote(); }

// Reads the query's current record, not the grid, so it depends on the two moving together. A
// closed query gives nullopt, like an empty one.
std::optional<TIFTAReportSetupForm::ChosenSet> TIFTAReportSetupForm::chosenSet() const {
    const db::Query& list = dm().adhoc;
    if (!list.active() || list.isEmpty()) return std::nullopt;
    return ChosenSet{static_cast<std::int32_t>(list.field(QStringLiteral("ID")).asInt()),
                     list.field(QStringLiteral("CalcDate")).asDate()};
}

void TIFTAReportSetupForm::printBtnClick() {
    const std::optional<ChosenSet> set = chosenSet();
    if (!set) return;
    // Checked before the print run starts. The parsed amount is dropped and the text itself goes
    // on to the report: "-150" or a blank passes, "abc" stops here with the focus back in the box.
    if (!balanceFromText(prevQuarterBalanceDue->text())) {
        ui::showError(QStringLiteral("'%1' is not a valid number").arg(prevQuarterBalanceDue->text().trimmed()));
        prevQuarterBalanceDue->setFocus();
        return;
    }
    m_frame->print([this, set](reports::ReportRun& run) {
        run.busy();
        const std::optional<IftaReportData> chosen = readIftaReportData(sql::database(), set->id, set->calculationDate);
        // A set that another user posted or deleted since the list was shown
        // prints nothing; the list that follows shows the sets as they are now.
        if (!chosen || chosen->header.Posted) {
            run.idle();
            ui::showError(chosen ? SetPostedMeanwhileText(set->id) : NoTaxCalcRecordText);
            return;
        }
        // Set only once the set is accepted, so a refused print leaves the values of the one
        // printed before.
        GroupReport = chosen->GroupReport;
        ReportGroupCode = chosen->ReportGroupCode;
        NonIFTAMiles = chosen->NonIFTAMiles;
        NonIFTAGallons = chosen->NonIFTAGallons;
        IftaReportOptions options;
        options.fullStateName = repFullstateNameCB->isChecked();
        options.previousQuarterBalance = prevQuarterBalanceDue->text();
        run.idle();
        // The form is a local object and is gone when this function ends, so the preview must be
        // finished with it on return.
        TqrIFTA form(buildIftaReportTexts(*chosen, options), this);
        run.preview(form, this);
    });
    // Clears the dialog's result code without closing it. The activation that follows can put the
    // option boxes back to the company's defaults, while the balance text stays as typed.
    setResult(0);
    // Back from the preview: the list again.
    FormActivate();
}

// Runs from the destructor as well; the cleared flag keeps a second call from closing the table
// again.
void TIFTAReportSetupForm::FormClose() {
    releaseList();
    if (m_openedTaxId) {
        data::DBTools().CloseTable(dm().TaxIdTable);
        m_openedTaxId = false;
    }
}

}  // namespace ledgrix::tax
