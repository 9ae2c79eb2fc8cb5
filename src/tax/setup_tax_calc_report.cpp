/*
 * Lets the user choose tax calculations by ticking them or by a range of dates, then previews the
 * report for that choice. The first show reads the stored dates and sets and fills the inputs;
 * later shows leave them as the user set them. Each change to the tree or to a date switches the
 * option buttons to that kind of limit, except while the code itself is filling the inputs.
 * Printing takes a snapshot of the options, checks it, checks that the ticked sets are still
 * stored, and only then builds the report form.
 */
#include "tax/setup_tax_calc_report.h"

#include "platform/ui/date_texts.h"
#include "reports/date_range_box.h"
#include "platform/ui/date_box.h"
#include "platform/ui/qt_dates.h"

#include "platform/ui/check_tree.h"
#include "platform/ui/message_service.h"
#include "reports/report_options_frame.h"
#include "reports/report_selection_page.h"
#include "reports/report_text.h"
#include "tax/qr_all_tax.h"
#include "tax/listed_set_check.h"
#include "tax/setup_tax_calc_report_data.h"
#include "tax/tax_sql.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QStatusBar>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

namespace ledgrix::tax {

namespace {

// Every calculation set, newest first, none ticked: one column a value.
void fillCalcList(ui::CheckTree& list) {
    // The list is filled again when a set turns out to have changed before printing, so the old
    // rows go first.
    list.clearNodes();
    for (const StoredTaxCalc& calc : readStoredTaxCalcs()) {
        // The numeric id travels with the node as its data, and selection() reads it back from
        // there. The text in column 0 is for display only.
        QTreeWidgetItem* node =
            list.addNode(calc.idText.trimmed(), QVariant::fromValue<qlonglong>(calc.id), nullptr, false);
        node->setText(1, calc.periodText.trimmed());
        node->setText(2, ui::longDate(calc.start));
        node->setText(3, ui::longDate(calc.end));
        node->setText(4, ui::longDate(calc.calculated));
        for (int column : {0, 1})
            node->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
    }
    // The widths are fitted once all rows are in, so that the longest value of each column counts.
    for (int column = 0; column < list.columnCount(); ++column)
        list.resizeColumnToContents(column);
}

}  // namespace

TSetupTaxCalcReport::TSetupTaxCalcReport(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("SetupTaxCalcReport"));
    setWindowTitle(QStringLiteral("Tax Calculation Report Options"));
    // The frame comes first because it supplies the print and close buttons and the status bar
    // that the following lines use.
    m_frame = new reports::ReportOptionsFrame(*this);
    printBtn = m_frame->printBtn();
    closeBtn = m_frame->closeBtn();
    TaxCalcReportStatusBar = m_frame->statusBar();
    TaxCalcReportStatusBar->setObjectName(QStringLiteral("TaxCalcReportStatusBar"));
    connect(printBtn, &QPushButton::clicked, this, [this] { printBtnClick(); });

    auto* listCaption = new QLabel(QStringLiteral("Select the calculation(s) from the list below:"), this);
    calcSelectTree = new ui::CheckTree(this);
    calcSelectTree->setObjectName(QStringLiteral("calcSelectTree"));
    calcSelectTree->setToolTip(QStringLiteral("Select the tax calculation(s) to report"));
    // One column a value, under the list's heading.
    calcSelectTree->setHeaderLabels({QStringLiteral("ID"), QStringLiteral("#"), QStringLiteral("Start"),
                                     QStringLiteral("End"), QStringLiteral("Calc Date")});
    calcSelectTree->setHeaderHidden(false);
    calcSelectTree->header()->setSectionsClickable(false);
    reports::showRows(*calcSelectTree, reports::SetListRows);
    connect(calcSelectTree, &ui::CheckTree::nodeStateChanged, this, [this] { calcSelectTreeStateChange(); });
    const reports::SelectionButtons buttons = reports::tippedSelectionButtons(
        this, QStringLiteral("Select all tax calculations"),
        QStringLiteral("Select no tax calculations (clear selection)"));
    // This sets the three button members, so it has to come before the connections and before
    // followTree, which use them.
    buttons.into(SelectAllBtn, SelectNoneBtn, tripInvertSelectBtn);
    connect(SelectAllBtn, &QPushButton::clicked, this, [this] { SelectAllBtnClick(); });
    connect(SelectNoneBtn, &QPushButton::clicked, this, [this] { SelectNoneBtnClick(); });
    connect(tripInvertSelectBtn, &QPushButton::clicked, this, [this] { tripInvertSelectBtnClick(); });
    // Print with a set to print: the list as stored decides.
    m_frame->followTree(*calcSelectTree, {SelectAllBtn, SelectNoneBtn, tripInvertSelectBtn});

    auto* dates = new QGroupBox(QStringLiteral("&Date Range"), this);
    auto* dateGrid = new QGridLayout(dates);
    reportRangeStart = reports::tippedReportDateEdit(dates, QStringLiteral("reportRangeStart"),
                                                     QStringLiteral("Enter the beginning date of the date range"));
    reportRangeEnd = reports::tippedReportDateEdit(dates, QStringLiteral("reportRangeEnd"),
                                                   QStringLiteral("Enter the ending date of the date range"));
    dateGrid->addWidget(new QLabel(QStringLiteral("Start Date"), dates), 0, 0);
    dateGrid->addWidget(reportRangeStart, 0, 1);
    dateGrid->addWidget(new QLabel(QStringLiteral("End Date"), dates), 1, 0);
    dateGrid->addWidget(reportRangeEnd, 1, 1);
    // Both date edits share one handler, since a change to either end means the same thing: the
    // range limits the report.
    connect(reportRangeStart, &QDateEdit::dateChanged, this, [this] { reportRangeStartChange(); });
    connect(reportRangeEnd, &QDateEdit::dateChanged, this, [this] { reportRangeStartChange(); });

    rgReportOptions = new QGroupBox(QStringLiteral("&Report Options"), this);
    rgReportOptions->setObjectName(QStringLiteral("rgReportOptions"));
    rgReportOptions->setToolTip(QStringLiteral("Select which criteria limits report"));
    auto* optionsLayout = new QVBoxLayout(rgReportOptions);
    // The two radio buttons share a parent, which makes them exclusive in Qt: checking one clears
    // the other. The change handlers rely on this and only ever check a button.
    rangeItem = new QRadioButton(QStringLiteral("Print tax calculaions with date range"), rgReportOptions);
    selectedItem = new QRadioButton(QStringLiteral("Print selected tax calculations"), rgReportOptions);
    optionsLayout->addWidget(rangeItem);
    optionsLayout->addWidget(selectedItem);

    auto* left = new QVBoxLayout;
    left->addWidget(listCaption);
    left->addWidget(calcSelectTree, 1);
    left->addLayout(buttons.row);
    auto* right = new QVBoxLayout;
    right->addWidget(dates);
    right->addWidget(rgReportOptions);
    right->addStretch(1);
    auto* body = new QHBoxLayout;
    body->addLayout(left, 2);
    body->addLayout(right, 1);
    m_frame->layOut(body, 620, 380);
}

TSetupTaxCalcReport::~TSetupTaxCalcReport() = default;

// Qt calls this each time the dialog is shown, so FormActivate() itself guards against filling
// twice.
void TSetupTaxCalcReport::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormActivate();
}

void TSetupTaxCalcReport::FormActivate() {
    if (m_activated)
        return;
    m_activated = true;
    const StoredTaxCalcRange range = readStoredTaxCalcRange();
    // With nothing stored there are no dates to offer, so the date edits keep their values and
    // printing and the selection buttons are switched off. The flag is already set, so showing the
    // dialog again does not repeat the message.
    if (range.count == 0) {
        calcSelectTree->clearNodes();
        ui::showInformation(NoTaxCalculationsText);
        m_frame->setPrintAvailable(false);
        SelectAllBtn->setEnabled(false);
        SelectNoneBtn->setEnabled(false);
        tripInvertSelectBtn->setEnabled(false);
        return;
    }
    // Setting the dates emits dateChanged, and filling the tree may report node changes. The flag
    // keeps the change handlers from taking either for a user's choice, so the date range stays
    // the starting option.
    m_filling = true;
    reportRangeStart->setDate(toQDate(range.first));
    reportRangeEnd->setDate(toQDate(range.last));
    rangeItem->setChecked(true);
    calcSelectTree->fillBy(fillCalcList);
    m_filling = false;
    m_frame->setPrintAvailable(true);
    for (QPushButton* b : {SelectAllBtn, SelectNoneBtn, tripInvertSelectBtn})
        b->setEnabled(true);
}

TaxCalcSelection TSetupTaxCalcReport::selection() const {
    TaxCalcSelection s;
    // Anything but a checked `selectedItem` counts as the date range. The ticked ids and both
    // dates are filled in for either mode, so whoever uses the selection must go by `mode`.
    s.mode = selectedItem->isChecked() ? TaxCalcSelection::Mode::Selected : TaxCalcSelection::Mode::DateRange;
    for (const QVariant& v : calcSelectTree->checkedData())
        s.ids.push_back(static_cast<std::int32_t>(v.toLongLong()));
    // Whole days: the edits hold no time of day.
    s.start = fromQDate(reportRangeStart->date());
    s.end = fromQDate(reportRangeEnd->date());
    return s;
}

void TSetupTaxCalcReport::printBtnClick() {
    const TaxCalcSelection chosen = selection();
    // An empty text means the selection can be printed; otherwise the text is shown and the dialog
    // stays as it is.
    const QString problem = taxCalcSelectionProblem(chosen);
    if (!problem.isEmpty()) {
        ui::showError(problem);
        return;
    }
    if (chosen.mode == TaxCalcSelection::Mode::Selected) {
        // Only ticked sets are looked up again, since a date range names no particular set. The
        // first one that has changed stops the whole print, so no partial report appears.
        for (const std::int32_t id : chosen.ids) {
            // The list shows posted sets too: only a set deleted since is out of date.
            if (const std::optional<QString> meanwhile =
                    setChangedMeanwhileText(iftaSetNow(sql::database(), id), true, QString::number(id),
                                            QStringLiteral("nothing was printed"))) {
                ui::showError(*meanwhile);
                // Without this reset FormActivate() would return at once and the outdated list
                // would stay. If no set is left at all, the refill ends in the branch that
                // disables printing.
                m_activated = false;  // the dates and the list again, from what is stored now
                FormActivate();
                return;
            }
        }
    }
    // The callback holds `chosen` by reference, so it must run before this method returns. The
    // form gets the same snapshot that was checked above, not a fresh reading of the inputs.
    m_frame->print([this, &chosen](reports::ReportRun& run) {
        TqrTaxCalcForm form(this);
        form.selection = chosen;
        form.paramLabel = taxCalcSelectionLine(chosen);
        run.preview(form, this);
    });
}

void TSetupTaxCalcReport::SelectAllBtnClick() { calcSelectTree->checkAll(); }
void TSetupTaxCalcReport::SelectNoneBtnClick() { calcSelectTree->checkNone(); }
void TSetupTaxCalcReport::tripInvertSelectBtnClick() { calcSelectTree->invert(); }

void TSetupTaxCalcReport::calcSelectTreeStateChange() {
    // Ticking or clearing a set by hand makes the ticked sets the limit of the report.
    if (!m_filling)
        selectedItem->setChecked(true);
}

void TSetupTaxCalcReport::reportRangeStartChange() {
    // Changing a date by hand makes the range the limit again; the ticks stay in the tree but no
    // longer decide.
    if (!m_filling)
        rangeItem->setChecked(true);
}

}  // namespace ledgrix::tax
