/*
 * Lets the user pick a stored state calculation set from a grid, then previews its return or
 * deletes it. Showing the dialog opens the tables and fills the grid from a query owned by the
 * data module. Print and Delete take the set from that query's current record, check it against
 * the database, and read the list again when it no longer fits. The print routines pass a reading
 * function to one template, which reads, builds and shows the form. The grid must let go of the
 * query before the query is closed or reopened.
 */
#include "tax/select_state_tax_report.h"

#include "platform/ui/control_helpers.h"
#include "tax/tax_form_support.h"

#include "data/data_module.h"
#include "data/db_tools.h"
#include "platform/db/database.h"
#include "platform/ui/app_services.h"
#include "platform/ui/dataset_model.h"
#include "platform/ui/message_service.h"
#include "tax/qr_idaho_tax_report.h"
#include "tax/qr_kentucky_tax_report.h"
#include "tax/qr_new_mexico_tax_report.h"
#include "tax/qr_ny_tax_report_form.h"
#include "tax/qr_oregon_tax_report.h"
#include "tax/listed_set_check.h"
#include "tax/tax_sql.h"
#include "tax/state_tax_return_data.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace ledgrix::tax {

const QString NoStateCalculationsText =
    QStringLiteral("There are no calculated state taxes.  You must calculate state taxes first.");
const QString NoStateTaxesText = QStringLiteral("No taxes were calculated for that state");

namespace {

data::TzynDataModule& dm() { return data::zynDataModule(); }

// The button's caption names what the next click will list, not what is listed now.
const QString ShowAllCaption = QStringLiteral("Show all calculations for each state");
const QString ShowRecentCaption = QStringLiteral("Show most recent calculation for each state");

// The header of the set, or the unit's error; with `stateName`, the state's
// agency row must exist too.
StateSetHeader headerOf(std::int32_t id, const QString& stateId, const char* stateName) {
    // A null stateName skips this check; the New York return is read that way.
    if (stateName && !readReturnAgency(stateId))
        throw eDBTaxReportError(QStringLiteral("Unable to position to the %1 record in the State table")
                                    .arg(QString::fromLatin1(stateName)));
    const std::optional<StateSetHeader> header = readStateSetHeader(id, stateId);
    if (!header)
        throw eDBTaxReportError(
            QStringLiteral("Unable to position to the selected record in the State Tax CalcID table"));
    return *header;
}

// The summed return of set `id` of `stateId`, with the state's agency row.
SummedReturn readSummedReturnOf(std::int32_t id, const QString& stateId, const char* stateName) {
    // headerOf has already thrown if the agency row is absent, which is why the second read is
    // dereferenced untested. That needs a non-null stateName and both reads in one transaction, as
    // preview provides.
    const StateSetHeader header = headerOf(id, stateId, stateName);
    return readSummedReturn(header, *readReturnAgency(stateId));
}

// Reads the return with `read` in one read transaction, so that all its
// figures come from one moment, then builds its pages and shows them.
template <class Form, class Read>
void preview(const Read& read, QWidget* owner) {
    // The guard lives only inside this lambda, so the read transaction is over before the pages
    // are built and does not stay open while the preview is on screen.
    auto data = [&read] {
        const db::ReadTransaction oneMoment(sql::database());
        return read();
    }();
    Form form(std::move(data));
    // Declared outside the block so that the document outlives the busy cursor, which is gone
    // again before the preview opens.
    std::shared_ptr<const report::Document> document;
    {
        ui::BusyCursor busy;
        document = form.generate();
    }
    form.showPreview(document, owner);
}

}  // namespace

TselectStateTaxReport::TselectStateTaxReport(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("selectStateTaxReport"));
    ui::actOnOwnKeyReleases(*this);
    setWindowTitle(QStringLiteral("Select State Tax Report"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Select a calculation"), this));
    CalcIdList = new ui::DatasetGrid(this);
    CalcIdList->setObjectName(QStringLiteral("CalcIdList"));
    CalcIdList->setSelectionBehavior(QAbstractItemView::SelectRows);
    hint(CalcIdList, QStringLiteral("Select the calculation(s) to report"));
    // Every column whole, the ID among them: the dialog widens to the list.
    CalcIdList->setShowsColumnsWhole(true, ui::roomBeside(*this, 0));
    layout->addWidget(CalcIdList, 1);

    auto* buttons = new QHBoxLayout;
    RestrictBtn = new QPushButton(ShowAllCaption, this);
    RestrictBtn->setObjectName(QStringLiteral("RestrictBtn"));
    hint(RestrictBtn, QStringLiteral("Show all / most recent calculations for each state"));
    printBtn = new QPushButton(QStringLiteral("&Print"), this);
    printBtn->setObjectName(QStringLiteral("printBtn"));
    // As the default button, Print also answers the Enter key.
    printBtn->setDefault(true);
    delBtn = new QPushButton(QStringLiteral("Delete"), this);
    delBtn->setObjectName(QStringLiteral("delBtn"));
    // Delete stays out of reach until Alt+D enables it in keyReleaseEvent.
    delBtn->setEnabled(false);
    closeBtn = new QPushButton(QStringLiteral("&Close"), this);
    closeBtn->setObjectName(QStringLiteral("closeBtn"));
    buttons->addWidget(RestrictBtn);
    buttons->addStretch();
    buttons->addWidget(printBtn);
    buttons->addWidget(delBtn);
    buttons->addWidget(closeBtn);
    layout->addLayout(buttons);
    statusBar = new QStatusBar(this);
    statusBar->setObjectName(QStringLiteral("statusBar"));
    layout->addWidget(statusBar);

    connect(RestrictBtn, &QPushButton::clicked, this, [this] { RestrictBtnClick(); });
    connect(printBtn, &QPushButton::clicked, this, [this] { printBtnClick(); });
    connect(delBtn, &QPushButton::clicked, this, [this] { delBtnClick(); });
    // reject() ends in done(), where the tables and the list are released.
    connect(closeBtn, &QPushButton::clicked, this, &QDialog::reject);
    resize(520, 340);
}

// The query belongs to the data module and outlives this dialog, so the grid is detached here too,
// for a dialog that never went through done(), such as one created without being shown.
TselectStateTaxReport::~TselectStateTaxReport() {
    try {
        CalcIdList->setDataset(nullptr);
    } catch (...) {
        // detaching a grid does not fail in practice; a destructor never throws
    }
}

// Qt also sends this event when a minimised window is restored, and the list is then read again.
// The position is corrected last because filling the list can widen the dialog.
void TselectStateTaxReport::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormActivate();
    ui::keepOnScreen(*this);
}

void TselectStateTaxReport::FormActivate() {
    // With no stored set the tables are not opened and the list is not filled; only Print is
    // switched off and the message shown.
    if (!anyStateSet()) {
        printBtn->setEnabled(false);
        ui::showError(NoStateCalculationsText);
        return;
    }
    // Needed when the dialog is shown again after an earlier showing found no sets.
    printBtn->setEnabled(true);
    data::TDBTools& tools = data::DBTools();
    // done() closes the same five tables; keep the two lists alike.
    for (db::Table* t : {&dm().TruckTable, &dm().TruckCalculationTable, &dm().TruckCalcIDTable,
                         &dm().StateCalculationTable, &dm().StateCalcIdTable})
        tools.CreateOrOpen(*t);
    BuildStateQuery(m_listMode == 1);
}

void TselectStateTaxReport::BuildStateQuery(bool mostRecent) {
    ui::BusyCursor busy;
    db::Query& list = dm().adhoc;
    // The grid shows the very query that is about to be reopened, so it is detached first and
    // attached again once the new result is there.
    CalcIdList->setDataset(nullptr);
    openStateSetList(list, mostRecent);
    // highlighted() reads StateId, ID and TaxYear from the query, not from the grid, so those must
    // stay in the result even if a column is dropped here.
    CalcIdList->setDataset(&list, {{QStringLiteral("StateId"), {}},
                                   {QStringLiteral("TaxYear"), {}},
                                   {QStringLiteral("Period"), {}},
                                   {QStringLiteral("TaxPeriodNumber"), {}},
                                   {QStringLiteral("ID"), {}},
                                   {QStringLiteral("CalcDate"), {}}});
}

// The order matters: first the grid lets go, then the query is closed, then its statement is given
// up, leaving the shared query free for its next user.
void TselectStateTaxReport::releaseList() {
    CalcIdList->setDataset(nullptr);
    dm().adhoc.close();
    dm().adhoc.unprepare();
}

void TselectStateTaxReport::RestrictBtnClick() {
    // From mode 1 a click goes to 0, lists every set and offers the most recent ones; the next
    // click goes back.
    m_listMode = m_listMode == 1 ? 0 : 1;
    RestrictBtn->setText(m_listMode == 1 ? ShowAllCaption : ShowRecentCaption);
    BuildStateQuery(m_listMode == 1);
}

// Returns a copy, so the set can still be used after the query has been closed or refilled.
std::optional<TselectStateTaxReport::ListedSet> TselectStateTaxReport::highlighted() const {
    const db::Query& list = dm().adhoc;
    // The query is shared and may be open with some other statement; a result without an ID column
    // counts as no highlight.
    if (!list.active() || list.isEmpty() || !list.findField(QStringLiteral("ID"))) return std::nullopt;
    ListedSet set;
    set.stateId = list.field(QStringLiteral("StateId")).asString();
    set.id = static_cast<std::int32_t>(list.field(QStringLiteral("ID")).asInt());
    set.taxYear = static_cast<int>(list.field(QStringLiteral("TaxYear")).asInt());
    return set;
}

void TselectStateTaxReport::printBtnClick() {
    const std::optional<ListedSet> set = highlighted();
    if (!set) return;
    printBtn->setEnabled(false);
    m_lastPrinted = set;
    // The list may be older than the database, so the set is looked up again first. A returned
    // text means it no longer stands as listed; the user is told and the list refilled.
    if (const std::optional<QString> meanwhile =
            setChangedMeanwhileText(stateSetNow(sql::database(), set->id, set->stateId), true,
                                    stateSetName(set->id, set->stateId), QStringLiteral("nothing was printed"))) {
        ui::showError(*meanwhile);
        BuildStateQuery(m_listMode == 1);
    } else if (!readStateSetHeader(set->id, set->stateId)) {
        ui::showError(QStringLiteral("Unable to position to the selected record in the State Tax CalcID table"));
    } else {
        try {
            // Thrown inside its own try block so that a set without lines ends in the same handler
            // as a return that fails while being read or built.
            if (!stateSetHasLines(set->id, set->stateId)) throw eDBTaxReportError(NoStateTaxesText);
            printSet(*set);
        } catch (const std::exception&) {
            ui::showInformation(NoStateTaxesText);
        }
    }
    printBtn->setEnabled(true);
}

// Picks the routine by the exact state code, so a return for another state needs a branch here as
// well as its own routine. Only New York is also given the year of the listed row.
void TselectStateTaxReport::printSet(const ListedSet& set) {
    if (set.stateId == QLatin1String("ID"))
        DoPrintIdahoTaxReport(set.id);
    else if (set.stateId == QLatin1String("OR"))
        DoPrintOregonTaxReport(set.id);
    else if (set.stateId == QLatin1String("KY"))
        DoPrintKentuckyTaxReport(set.id);
    else if (set.stateId == QLatin1String("NM"))
        DoPrintNewMexicoTaxReport(set.id);
    else if (set.stateId == QLatin1String("NY"))
        DoPrintNewYorkTaxReport(set.id, set.taxYear);
}

void TselectStateTaxReport::delBtnClick() {
    // Taken before the query is closed below, since its current record is gone after that.
    const std::optional<ListedSet> set = highlighted();
    if (!set) return;
    // Any answer but Yes leaves the set and the list untouched.
    if (ui::confirm(QStringLiteral("Are you certain you want to delete the highlighted state tax calculation"),
                    ui::Buttons::YesCancel) != ui::Answer::Yes)
        return;
    // The list is closed before the delete so that it does not hold the rows being removed;
    // BuildStateQuery opens it again at the end, whether or not the set was deleted.
    CalcIdList->setDataset(nullptr);
    dm().adhoc.close();
    // The outcome of the delete is judged by the same function as the check before printing; a
    // text means the set had changed and nothing was deleted.
    const std::optional<QString> meanwhile =
        setChangedMeanwhileText(deleteStateSet(set->id, set->stateId), true, stateSetName(set->id, set->stateId),
                                QStringLiteral("nothing was deleted"));
    if (meanwhile)
        ui::showError(*meanwhile);
    else
        ui::showInformation(QStringLiteral("The highlighted state tax calculation was removed."));
    BuildStateQuery(m_listMode == 1);
}

void TselectStateTaxReport::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape) {
        closeBtn->click();
        return;
    }
    // A toggle: a second Alt+D disables Delete again. The key is used up here and not passed to
    // the base class.
    if (event->key() == Qt::Key_D && (event->modifiers() & Qt::AltModifier)) {
        delBtn->setEnabled(!delBtn->isEnabled());
        return;
    }
    QDialog::keyReleaseEvent(event);
}

// Accepting, rejecting and closing the window all come through here in Qt, so this is the one
// place that undoes FormActivate. The list is released before the base class hides the dialog.
void TselectStateTaxReport::done(int result) {
    data::TDBTools& tools = data::DBTools();
    for (db::Table* t : {&dm().TruckTable, &dm().TruckCalculationTable, &dm().TruckCalcIDTable,
                         &dm().StateCalculationTable, &dm().StateCalcIdTable})
        tools.CloseTable(*t);
    releaseList();
    QDialog::done(result);
}

// ---- the returns

void TselectStateTaxReport::DoPrintOregonTaxReport(std::int32_t id) {
    // The header is read inside the lambda, not before it, so that it falls under the same
    // transaction as the figures.
    preview<TqrOregonTaxReport>([id] { return readOregonReturn(headerOf(id, QStringLiteral("OR"), "Oregon")); },
                                this);
}

void TselectStateTaxReport::DoPrintIdahoTaxReport(std::int32_t id) {
    // Idaho, Kentucky and New Mexico share this way of reading and differ only in the form, the
    // state code and the name used in the error text.
    preview<TqrIdahoTaxReport>([id] { return readSummedReturnOf(id, QStringLiteral("ID"), "Idaho"); }, this);
}

void TselectStateTaxReport::DoPrintKentuckyTaxReport(std::int32_t id) {
    preview<TqrKentuckyTaxReport>([id] { return readSummedReturnOf(id, QStringLiteral("KY"), "Kentucky"); }, this);
}

void TselectStateTaxReport::DoPrintNewMexicoTaxReport(std::int32_t id) {
    preview<TqrNewMexicoTaxReport>([id] { return readSummedReturnOf(id, QStringLiteral("NM"), "New Mexico"); },
                                   this);
}

void TselectStateTaxReport::DoPrintNewYorkTaxReport(std::int32_t id, int taxYear) {
    // The tax year is the caller's, passed on beside the header rather than taken from it.
    preview<TqrNYTaxReportForm>(
        [id, taxYear] { return readNewYorkReturn(headerOf(id, QStringLiteral("NY"), nullptr), taxYear); }, this);
}

}  // namespace ledgrix::tax
