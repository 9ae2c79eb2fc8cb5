/*
 * Turns the chosen options into checks, header lines and the data of the fuel purchase
 * verification. Detail and totals share FuelFrom and fuelConditions, so both restrict dates and
 * selections in the same way. Detail only sets up one sorted query, which the caller prepares and
 * opens. Totals need createFuelWorkTable first and an open work table next;
 * fillFuelTotalsWorkTable then runs one grouped query per fuel and merges the results into one row
 * per state and tractor. The sort option decides throughout whether the state or the tractor
 * leads.
 */
#include "reports/management/fuel_verification_data.h"

#include "data/data_module.h"
#include "data/tables/table_names.h"
#include "data/zyn_alias.h"
#include "platform/db/dataset.h"
#include "platform/report/report_types.h"
#include "platform/ui/app_services.h"
#include "platform/ui/date_texts.h"
#include "platform/ui/message_service.h"
#include "reports/management/management_work_table.h"

namespace ledgrix::reports::management {

const QString FuelTotalsNeedLastSortsText =
    QStringLiteral("The totals reports require that you select either of the last two sort options.");
const QString FuelSortNeedsDetailText = QStringLiteral("This sort option requires that you print report details.");
const QString FuelAllDatesConfirmText = QStringLiteral("This will print all fuel purchases. Are you sure?");
// Shown as it stands by createFuelWorkTable.
const QString FuelTableCreationFailedText = QStringLiteral("Table Creation failed for work table ");

namespace {

const QString LineBreak = QStringLiteral("\r\n");

// The fuel lines with their trip and the trip's tractor, restricted by the
// date range and the selection; the values are bound on `query`.
QString fuelConditions(db::Query& query, const FuelVerificationOptions& o) {
    QString where;
    // Both ends count: a range from the 1st to the 31st includes purchases logged on either day.
    if (o.checkDates) {
        where += QStringLiteral(" and f.LogDate >= :start and f.LogDate <= :end");
        query.setParam(QStringLiteral("start"), db::Value(o.start));
        query.setParam(QStringLiteral("end"), db::Value(o.end));
    }
    // Only the list of the chosen page is used; checks on the other page have no effect. An empty
    // list would leave the IN condition without values, which checkFuelVerification refuses before
    // a run starts.
    if (o.printSelect) {
        db::Values keys;
        if (o.page == FuelSelectPage::Tractors) {
            for (std::int32_t key : o.truckKeys)
                keys.emplace_back(key);
            where += QStringLiteral(" and k.TruckKey in (:selected)");
        } else {
            for (const QString& state : o.states)
                keys.emplace_back(state);
            where += QStringLiteral(" and f.StateID in (:selected)");
        }
        query.setParamList(QStringLiteral("selected"), keys);
    }
    return where;
}

// The first column must be the one setFuelDetailQuery selects as BreakField, the tractor for
// TractorState and the state otherwise, or the lines of one group would not stay together. The
// caller adds FuelEntryKey as the last column, so lines that tie come out in a fixed order.
QString detailOrder(FuelSort sort) {
    switch (sort) {
    case FuelSort::StateDateTractor:
        return QStringLiteral("f.StateID, f.LogDate, k.TruckID");
    case FuelSort::StateTruckStopDateTractor:
        return QStringLiteral("f.StateID, f.TruckStop, f.LogDate, k.TruckID");
    case FuelSort::StateTractor:
        return QStringLiteral("f.StateID, k.TruckID, f.LogDate");
    case FuelSort::TractorState:
        return QStringLiteral("k.TruckID, f.StateID, f.LogDate");
    }
    return {};
}

// Trip.TruckNo holds a truck key, not the tractor id that is printed. These are inner joins, so a
// fuel line whose trip or tractor is not found drops out of detail and totals alike.
const QString FuelFrom = QStringLiteral(" from \"%1\" f "
                                        "join \"%2\" t on t.TripKey = f.TripKey "
                                        "join \"%3\" k on k.TruckKey = t.TruckNo")
                             .arg(data::tables::TripFuel.aliased())
                             .arg(data::tables::Trip.aliased())
                             .arg(data::tables::Truck.aliased());

}  // namespace

// Problems are collected rather than returned at the first one, so a user sees them together.
// Equal dates pass and give a one-day report.
ReportProblems checkFuelVerification(const FuelVerificationOptions& o) {
    ReportProblems problems;
    if (o.checkDates && o.start > o.end)
        problems.addText(QStringLiteral("The report start date must be earlier than the report end date. ") + LineBreak +
                         QStringLiteral("Solution: Change the dates so that the start date is earlier than the end date."));
    // Looks at the chosen page only: with the Tractors page shown and no tractor checked, checked
    // states do not help. The result counts only when printing is limited to the selection.
    const bool noneChecked = o.page == FuelSelectPage::Tractors ? o.truckKeys.empty() : o.states.isEmpty();
    if (o.printSelect && noneChecked)
        problems.addText(
            QStringLiteral("You have check \"Print selected states / tractors only\" however there are no states or "
                           "tractors selected. ") +
            LineBreak +
            QStringLiteral("Solution: Check at least one state or tractor by clicking on the little box to the left "
                           "of each state / tractor,") +
            LineBreak + QStringLiteral("          or clear the checkmark on \"Print selected states / tractors only\"."));
    return problems;
}

// Both leaves the switch and shares the closing return, so the function yields a text on every
// path. fuelSortLine is built the same way for TractorState.
QString fuelTypeLine(FuelType type) {
    switch (type) {
    case FuelType::Tractor:
        return QStringLiteral("Report Type: Tractor Fuel only");
    case FuelType::Reefer:
        return QStringLiteral("Report Type: Reefer Fuel only");
    case FuelType::Both:
        break;
    }
    return QStringLiteral("Report Type: Tractor and Reefer Fuel");
}

QString fuelSortLine(FuelSort sort) {
    switch (sort) {
    case FuelSort::StateDateTractor:
        return QStringLiteral("Sort by State/Date/Tractor");
    case FuelSort::StateTruckStopDateTractor:
        return QStringLiteral("Sort by State/Tractor Stop/Date/Tractor");
    case FuelSort::StateTractor:
        return QStringLiteral("Sort by State/Tractor/Date");
    case FuelSort::TractorState:
        break;
    }
    return QStringLiteral("Sort by Tractor/State/Date");
}

QString fuelDateLine(const FuelVerificationOptions& o) {
    if (!o.checkDates)
        return QStringLiteral("Ignore Dates");
    return QStringLiteral("Fuel purchase between ") + ui::longDate(o.start) + QStringLiteral(" and ") +
           ui::longDate(o.end);
}

// Old text and values are cleared first, because the query is shared and fuelConditions binds
// values while the new text is still being put together. Clearing later would lose them.
void setFuelDetailQuery(db::Query& query, const FuelVerificationOptions& o) {
    query.setSql(QString());
    query.clearParams();
    QString sql = QStringLiteral(
        "select f.FuelEntryKey, f.TripKey, f.StateID, f.LogDate, f.FuelQuantity, f.AmountPaid, f.InvoiceNumber, "
        "f.TruckStop, f.City, f.Comment, f.PricePerUnit, f.TaxPaid, f.DriverKey, f.ItemCode, "
        "t.TripID, t.StartDate, t.StartOdometer, t.EndDate, t.EndOdometer, t.TruckNo, t.ItemCommodity, "
        "t.ItemGroup, t.Comment as TripComment, c.ItemCodeDesc, c.ItemCodeCategory, c.ItemTaxable, "
        "k.TruckKey, k.TruckID, ");
    // The leading sort column is selected a second time under the fixed name BreakField, so a
    // reader of the rows can group by one name whether the state or the tractor leads.
    sql += o.tractorFirst() ? QStringLiteral("k.TruckID") : QStringLiteral("f.StateID");
    // The condition 1 = 1 changes nothing; it lets each later condition start with " and" even
    // when no other one precedes it.
    sql +=
        QStringLiteral(" as BreakField") + FuelFrom +
        QStringLiteral(" join \"%1\" c on c.ItemCode = f.ItemCode where 1 = 1").arg(data::tables::ItemCode.aliased());
    // Tractor asks for code TF and Reefer for RF. With Both no code condition is added, so the
    // lines are not limited by item code.
    if (o.fuelType != FuelType::Both) {
        sql += QStringLiteral(" and f.ItemCode = :code");
        query.setParam(QStringLiteral("code"),
                       db::Value(o.fuelType == FuelType::Tractor ? QStringLiteral("TF") : QStringLiteral("RF")));
    }
    sql += fuelConditions(query, o);
    sql += QStringLiteral(" order by ") + detailOrder(o.sort) + QStringLiteral(", f.FuelEntryKey");
    query.setSql(sql);
}

// Both orders of state and tractor get an index, because fillFuelTotalsWorkTable picks one by the
// sort option. BreakField is 20 wide, as TruckId is, since it holds either a tractor id or a
// two-letter state.
bool createFuelWorkTable(const QString& directory) {
    db::TableDef layout;
    layout.fields = {
        {QStringLiteral("primaryKey"), db::FieldType::AutoInc, 0},
        db::alpha(QStringLiteral("StateId"), 2),
        db::alpha(QStringLiteral("TruckId"), 20),
        db::number(QStringLiteral("TotalTFQty")),
        db::number(QStringLiteral("TotalRFQty")),
        db::number(QStringLiteral("AvgTFAmtPd")),
        db::number(QStringLiteral("AvgRFAmtPd")),
        db::number(QStringLiteral("TotalTFAmtPd")),
        db::number(QStringLiteral("TotalRFAmtPd")),
        db::alpha(QStringLiteral("BreakField"), 20),
    };
    const db::IndexOptions ci{false, true, false};
    layout.indexes = {
        db::primaryIndex({QStringLiteral("primaryKey")}),
        db::secondaryIndex(QStringLiteral("idxStateIdTruckId"), {QStringLiteral("StateId"), QStringLiteral("TruckId")}, ci),
        db::secondaryIndex(QStringLiteral("idxTruckIdStateId"), {QStringLiteral("TruckId"), QStringLiteral("StateId")}, ci),
    };
    if (replaceWorkTable(directory, std::move(layout)))
        return true;
    ui::showError(FuelTableCreationFailedText);
    return false;
}

// Runs one pass per fuel. For Both, suppose TX and tractor T1 have 100 gallons of TF and 20 of RF:
// the first pass appends a row with 100 and zero reefer figures, and the second finds that row and
// sets its TotalRFQty to 20.
void fillFuelTotalsWorkTable(db::Query& query, const FuelVerificationOptions& o) {
    db::Table& work = data::zynDataModule().repTempTable;
    const QString index = o.tractorFirst() ? QStringLiteral("idxTruckIdStateId") : QStringLiteral("idxStateIdTruckId");
    const auto pass = [&](const QString& code, bool reefer) {
        query.setSql(QString());
        query.clearParams();
        // The average takes each purchase line once, whatever its gallons: 100 gallons at 3.00 and
        // 50 at 4.00 give 3.50.
        QString sql = QStringLiteral("select f.StateID, k.TruckID, sum(f.FuelQuantity), sum(f.AmountPaid), "
                                     "avg(f.PricePerUnit)") +
                      FuelFrom + QStringLiteral(" where f.ItemCode = :code");
        query.setParam(QStringLiteral("code"), db::Value(code));
        sql += fuelConditions(query, o);
        sql += o.tractorFirst() ? QStringLiteral(" group by k.TruckID, f.StateID order by k.TruckID, f.StateID")
                                : QStringLiteral(" group by f.StateID, k.TruckID order by f.StateID, k.TruckID");
        query.setSql(sql);
        query.prepare();
        query.open();
        const QString qty = reefer ? QStringLiteral("TotalRFQty") : QStringLiteral("TotalTFQty");
        const QString paid = reefer ? QStringLiteral("TotalRFAmtPd") : QStringLiteral("TotalTFAmtPd");
        const QString avg = reefer ? QStringLiteral("AvgRFAmtPd") : QStringLiteral("AvgTFAmtPd");
        const QString otherQty = reefer ? QStringLiteral("TotalTFQty") : QStringLiteral("TotalRFQty");
        const QString otherPaid = reefer ? QStringLiteral("TotalTFAmtPd") : QStringLiteral("TotalRFAmtPd");
        const QString otherAvg = reefer ? QStringLiteral("AvgTFAmtPd") : QStringLiteral("AvgRFAmtPd");
        // Only the reefer pass of a Both run can meet rows that an earlier pass wrote. A pass that
        // runs alone, or first, appends without searching.
        const bool merge = reefer && o.fuelType == FuelType::Both;
        // findKey searches the active index, so the index must be set before the loop, and the key
        // values below must follow its column order.
        if (merge)
            work.setIndexName(index);
        for (query.first(); !query.eof(); query.next()) {
            ui::processEvents();
            const QString state = query.field(0).asString();
            const QString truck = query.field(1).asString();
            const db::Values key = o.tractorFirst() ? db::Values{db::Value(truck), db::Value(state)}
                                                    : db::Values{db::Value(state), db::Value(truck)};
            if (merge && work.findKey(key)) {
                work.edit();
            } else {
                work.append();
                work.field(QStringLiteral("StateId")).setValue(db::Value(state));
                work.field(QStringLiteral("TruckId")).setValue(db::Value(truck));
                work.field(QStringLiteral("BreakField")).setValue(db::Value(o.tractorFirst() ? truck : state));
                // No earlier pass has written this row, so the other fuel's figures start at zero;
                // a later reefer pass may replace them.
                if (!merge) {
                    work.field(otherQty).setValue(db::Value(ledgrix::Fixed()));
                    work.field(otherPaid).setValue(db::Value(ledgrix::Fixed()));
                    work.field(otherAvg).setValue(db::Value(ledgrix::Fixed()));
                }
            }
            work.field(qty).setValue(db::Value(query.field(2).asFixed()));
            work.field(paid).setValue(db::Value(query.field(3).asFixed()));
            work.field(avg).setValue(db::Value(query.field(4).asFixed()));
            work.post();
        }
        // The second pass sets new SQL on the same query, so this one has to be closed and
        // released first.
        query.close();
        query.unprepare();
    };
    // Tractor fuel must go first: the reefer pass merges into the rows it leaves behind.
    if (o.fuelType != FuelType::Reefer)
        pass(QStringLiteral("TF"), false);
    if (o.fuelType != FuelType::Tractor)
        pass(QStringLiteral("RF"), true);
    // Needed also when no merging pass has set the index, so the rows are read in the chosen order
    // after a single-fuel run too.
    work.setIndexName(index);
}

// Uses a query of its own, so loading the dialog leaves the shared adhoc query untouched.
QStringList fuelVerificationStates() {
    db::Query states(QStringLiteral("fuelVerificationStates"), data::zynAlias());
    states.setSql(QStringLiteral("select StateId from \"%1\" order by StateId").arg(data::tables::StateTax.aliased()));
    states.prepare();
    states.open();
    QStringList ids;
    for (states.first(); !states.eof(); states.next())
        ids.append(states.field(0).asString());
    states.close();
    states.unprepare();
    return ids;
}

}  // namespace ledgrix::reports::management
