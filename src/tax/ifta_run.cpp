#include "tax/ifta_run.h"

#include "platform/ui/date_texts.h"

#include "tax/ifta_tax.h"
#include "tax/ifta_totals.h"
#include "tax/tax_rates.h"
#include "tax/tax_sql.h"

#include "data/data_module.h"
#include "data/tables/table_names.h"
#include "data/db_tools.h"
#include "platform/db/errors.h"
#include "platform/ui/app_services.h"
#include "platform/ui/message_service.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <utility>
#include <vector>

namespace ledgrix::tax {

namespace tables = data::tables;

const QString RunNotStartedText =
    QStringLiteral("The tax calculation could not be started, and nothing was written:\r\n");

using ledgrix::Date;

namespace {

// The tables a run opens (and closes at its end), in the order it opens them.
std::vector<db::Table*> runTables(data::TzynDataModule& m) {
    return {&m.TripTable,        &m.TripDriverTable,      &m.TripTrailerTable,   &m.tripMileageTable,
            &m.TripFuelTable,    &m.TripExpenseTable,     &m.ItemCodeTable,      &m.TaxidTaxRateSetTable,
            &m.TaxIdTable,       &m.TaxCalculationTable,  &m.TruckCalcIDTable,   &m.TruckCalculationTable,
            &m.TruckMPGTable,    &m.TruckTable,           &m.DriverTable};
}

// Tables the passes read or write besides those: made when missing, left as they were.
std::vector<db::Table*> supportTables(data::TzynDataModule& m) {
    return {&m.StateTable,         &m.StateLookupTable,      &m.StateTaxRateTable, &m.TruckRateTable,
            &m.CompanyTable,       &m.TrailerTable,          &m.StateCalcIdTable,  &m.StateCalculationTable,
            &m.TaxIDGroupTable,    &m.EditTaxRateTable};
}

ui::MessageBox errorBox(const QString& text) { return {ui::MessageKind::Error, text, ui::Buttons::Ok, QString()}; }
ui::MessageBox informationBox(const QString& text) {
    return {ui::MessageKind::Information, text, ui::Buttons::Ok, QString()};
}

void append(std::vector<ui::MessageBox>& told, std::vector<ui::MessageBox> more) {
    told.insert(told.end(), std::make_move_iterator(more.begin()), std::make_move_iterator(more.end()));
}

bool asks(const std::vector<ui::MessageBox>& told) {
    return std::any_of(told.begin(), told.end(),
                       [](const ui::MessageBox& box) { return box.buttons == ui::Buttons::OkCancel; });
}

QString reasonOf(const std::exception& e) {
    if (const auto* dbError = dynamic_cast<const db::DbError*>(&e)) return dbError->message();
    return QString::fromLocal8Bit(e.what());
}

bool validPeriod(const IftaRunRequest& q) {
    return q.StartDate && q.EndDate && !q.StartDate->isEmpty() && !q.EndDate->isEmpty() && !(*q.EndDate < *q.StartDate);
}

// Why the run refuses the period of `q` before it writes anything; empty when it does not.
QString periodRefusal(const IftaRunRequest& q) {
    if (!q.StartDate || !q.EndDate || q.StartDate->isEmpty() || q.EndDate->isEmpty())
        return QStringLiteral("You entered an invalid date - please correct the error");
    const Date start = *q.StartDate, end = *q.EndDate;
    if (end < start) return QStringLiteral("The start date must be earlier than the end date - please correct the dates");
    if (end < q.Entries.earliest())
        return QStringLiteral("The end date is less than the earliest fuel or mileage entry in the data files. "
                              "\r\nThe earliest fuel entry date is ") +
               ui::longDate(q.Entries.fuelMin) + QStringLiteral(", and the earliest \r\nmileage entry date is ") +
               ui::longDate(q.Entries.mileageMin) + QStringLiteral(". Please correct the calculation dates");
    if (start > q.Entries.latest())
        return QStringLiteral("The start date is greater than the latest fuel or mileage entry in the data files. "
                              "\r\nThe latest fuel entry date is ") +
               ui::longDate(q.Entries.fuelMax) + QStringLiteral(", and the latest \r\nmileage entry date is ") +
               ui::longDate(q.Entries.mileageMax) + QStringLiteral(". Please correct the calculation dates");
    return QString();
}

}  // namespace

Date EntryDates::earliest() const {
    if (mileageMin.isEmpty()) return fuelMin;
    if (fuelMin.isEmpty()) return mileageMin;
    return std::min(mileageMin, fuelMin);
}

Date EntryDates::latest() const { return std::max(mileageMax, fuelMax); }

EntryDates EntryDates::read(db::Database& db) {
    EntryDates d;
    // The mileage table has a date index: each end is one look-up along it.
    if (db.tableExists(tables::TripMileage.sql())) {
        auto end = [&](const char* direction) {
            auto s = sql::prepare(db, QStringLiteral("SELECT ItemDate FROM %1 WHERE ItemDate IS NOT NULL "
                                                     "ORDER BY ItemDate %2 LIMIT 1")
                                          .arg(tables::TripMileage.sql(), QString::fromLatin1(direction)));
            return s->step() ? sql::storedDate(*s, 0) : Date();
        };
        d.mileageMin = end("ASC");
        d.mileageMax = end("DESC");
    }
    // The fuel table has none: both ends in one scan.
    if (db.tableExists(tables::TripFuel.sql())) {
        auto s = sql::prepare(db, QStringLiteral("SELECT MIN(LogDate), MAX(LogDate) FROM %1").arg(tables::TripFuel.sql()));
        if (s->step()) {
            d.fuelMin = sql::storedDate(*s, 0);
            d.fuelMax = sql::storedDate(*s, 1);
        }
    }
    return d;
}

IftaRun::IftaRun(db::Database& db, TaxRateArrays& rates, ProgressStep progress)
    : m_db(db), m_rates(rates), m_progress(std::move(progress)) {}

bool IftaRun::openTables() {
    data::TzynDataModule& module = data::zynDataModule();
    data::TDBTools& tools = data::DBTools();
    for (db::Table* table : runTables(module))
        if (!tools.CreateOrOpen(*table)) return false;
    for (db::Table* table : supportTables(module)) {
        const bool wasOpen = table->active();
        if (!tools.CreateOrOpen(*table)) return false;
        if (!wasOpen) tools.CloseTable(*table);
    }
    return true;
}

void IftaRun::closeTables() {
    data::TzynDataModule& module = data::zynDataModule();
    for (db::Table* table : runTables(module)) {
        try {
            data::DBTools().CloseTable(*table);
        } catch (const std::exception&) {
            // closing is best effort
        }
    }
}

IftaRun::~IftaRun() {
    if (m_transaction) closeTables();
}

QStringList IftaRun::doubtsAbout(const IftaRunRequest& q) {
    QStringList doubts;
    if (!validPeriod(q)) return doubts;
    const int thisYear = ui::dateFormat().today().year();
    if (std::abs(q.StartDate->year() - thisYear) > 5)
        doubts << QStringLiteral("The start date does not seem reasonable -- are you sure?");
    if (std::abs(q.EndDate->year() - thisYear) > 5)
        doubts << QStringLiteral("The end date does not seem reasonable -- are you sure?");
    return doubts;
}

IftaRunResult IftaRun::run(const IftaRunRequest& q) {
    // A set still waiting for its answer is removed first, and the clerk is
    // told so ahead of what this run tells.
    std::vector<ui::MessageBox> earlier;
    if (m_transaction) earlier = remove(std::exchange(m_asking, {})).told;
    IftaRunResult result;
    if (openTables()) {
        data::zynDataModule().ClearTripFilters();
        result = checkedRun(q);
    } else {
        result.told.push_back(
            errorBox(QStringLiteral("Unable to open tables for calculation. Restart the program and try again.")));
    }
    result.told.insert(result.told.begin(), earlier.begin(), earlier.end());
    if (result.outcome == IftaRunResult::Outcome::Asking) {
        m_asking = result;
        m_asking.told.clear();
    } else {
        closeTables();
    }
    return result;
}

IftaRunResult IftaRun::answer(bool goOn) {
    if (!m_transaction) return {};
    IftaRunResult result = goOn ? keep(std::exchange(m_asking, {})) : remove(std::exchange(m_asking, {}));
    closeTables();
    return result;
}

IftaRunResult IftaRun::checkedRun(const IftaRunRequest& q) {
    IftaRunResult result;
    if (const QString refusal = periodRefusal(q); !refusal.isEmpty()) {
        result.told.push_back(errorBox(refusal));
        return result;
    }
    int rateCount = 0;
    try {
        rateCount = m_rates.LoadRateArray(m_db, q.UseTemporaryRates, *q.StartDate, *q.EndDate);
    } catch (const std::exception& e) {
        // Nothing is written yet: the run ends here and says why.
        m_rates.DiscardRateArray();
        result.told.push_back(errorBox(RunNotStartedText + db::clerkText(e)));
        return result;
    }
    if (rateCount == 0) {
        result.told.push_back(errorBox(
            q.UseTemporaryRates ? QStringLiteral("To use temporary rates you must go through the replication process up "
                                                 "to BUT NOT INCLUDING the update step for the desired time period.")
                                : QStringLiteral("You must replicate tax rates before you can calculate taxes.")));
        return result;
    }
    // Only a run that holds the outermost transaction knows the detail rows
    // are as committed, so that another connection reads them alike.
    const bool outermost = !m_db.inTransaction();
    try {
        m_transaction.emplace(m_db, db::Transaction::Mode::Immediate);
    } catch (const std::exception& e) {
        m_rates.DiscardRateArray();
        result.told.push_back(errorBox(RunNotStartedText + db::clerkText(e)));
        return result;
    }
    return calculate(q, outermost);
}

// The run inside its transaction: the set headers, the passes and the
// computation. A failure rolls it all back; a run that asks the clerk stays
// written for answer(), any other is kept.
IftaRunResult IftaRun::calculate(const IftaRunRequest& q, bool outermost) {
    IftaRunResult result;
    std::optional<ui::BusyCursor> busy(std::in_place);
    // A key that cannot be drawn stops the run before anything is written.
    try {
        result.TaxCalculationID = data::DBTools().GetTableKey(data::zynDataModule().TaxIdTable);
    } catch (const std::exception&) {
        busy.reset();
        m_transaction.reset();
        m_rates.DiscardRateArray();
        result.told.push_back(errorBox(QStringLiteral("Error while inserting into zynDatamodule.taxIdTable")));
        return result;
    }
    IftaTotals totals(m_db, m_rates, m_progress);
    IftaTaxComputation computation(m_db, m_rates, m_progress);
    bool failed = false, stopped = false;
    QString blank;
    try {
        writeHeaders(q, result);
        runPasses(q, outermost, result, totals, computation);
    } catch (const IftaRunStopped&) {
        stopped = true;
    } catch (const eBlankFigure& e) {
        blank = e.blank();
    } catch (const std::exception& e) {
        failed = true;
        append(result.told, computation.takeTold());
        const auto* calc = dynamic_cast<const eDBTaxCalcError*>(&e);
        if (!calc || !calc->shown()) result.told.push_back(errorBox(calc ? calc->message() : reasonOf(e)));
    }
    append(result.told, computation.takeTold());
    m_rates.DiscardRateArray();
    busy.reset();
    if (stopped) {
        rollBack(result.told);
        result.outcome = IftaRunResult::Outcome::Stopped;
        return result;
    }
    if (!blank.isEmpty()) {
        // Nothing is left of the run, its set numbers included: it ended before it began.
        rollBack(result.told);
        IftaRunResult ended;
        ended.told = std::move(result.told);
        ended.told.push_back(errorBox(blankFigureText(blank)));
        return ended;
    }
    if (failed) return remove(std::move(result));
    if (!asks(result.told)) return keep(std::move(result));
    result.outcome = IftaRunResult::Outcome::Asking;
    return result;
}

void IftaRun::writeHeaders(const IftaRunRequest& q, IftaRunResult& result) {
    // A header row of taxid.db or truckcalcid.db under its key; the tractor
    // set's also names its IFTA set. A failing insert ends the run with `failure`.
    auto insertHeader = [&](const QString& table, const char* keyColumn, std::int32_t key, bool tractorSet,
                            const char* failure) {
        db::Values values{db::Value(key),       db::Value(ui::dateFormat().today()),
                          db::Value(q.PeriodNumber), db::Value(q.TaxYear),
                          db::Value(*q.StartDate),  db::Value(*q.EndDate),
                          db::Value(q.Group.isGroup ? QStringLiteral("G") : QStringLiteral("F")),
                          db::Value(QString(q.PeriodType))};
        if (tractorSet) values.push_back(db::Value(result.TaxCalculationID));
        try {
            sql::exec(m_db,
                      QStringLiteral("INSERT INTO %1 (%2, CalculationDate, TaxPeriodNumber, Posted, TaxYear, StartDate, "
                                     "EndDate, CalculationType, PeriodType%3) VALUES (?, ?, ?, 0, ?, ?, ?, ?, ?%4)")
                          .arg(table, QLatin1String(keyColumn),
                               tractorSet ? QStringLiteral(", TaxCalculationID") : QString(),
                               tractorSet ? QStringLiteral(", ?") : QString()),
                      values);
        } catch (const db::DbError&) {
            throw eDBTaxCalcError(QString::fromLatin1(failure), false);
        }
    };
    insertHeader(tables::TaxId.sql(), "TaxCalculationID", result.TaxCalculationID, false, "Post error(1) on TaxIdTable");
    if (q.Scope != CalcScope::StatesAndTractors) return;
    try {
        result.TruckCalculationID = data::DBTools().GetTableKey(data::zynDataModule().TruckCalcIDTable);
    } catch (const std::exception&) {
        throw eDBTaxCalcError(QStringLiteral("Error while inserting into zynDatamodule.TruckCalcIdTable"), false);
    }
    insertHeader(tables::TruckCalcId.sql(), "TruckCalculationID", result.TruckCalculationID, true,
                 "Post error21) on TruckCalculationTable");
}

void IftaRun::runPasses(const IftaRunRequest& q, bool outermost, IftaRunResult& result, IftaTotals& totals,
                        IftaTaxComputation& computation) {
    const Date start = *q.StartDate, end = *q.EndDate;
    totals.readFuelBeside(outermost);
    // The weight-distance routines' tractor rates depend on the period
    // alone: they are read while the fuel is. A failure is left to the
    // routines, which report it in their turn.
    bool truckRatesLoaded = false;
    if (q.PeriodType == QLatin1Char('Q'))
        totals.whileFuelIsRead([&] {
            try {
                m_rates.LoadTruckRateArray(m_db, start, end);
                truckRatesLoaded = true;
            } catch (const std::exception&) {
            }
        });
    // A figure left blank is never a zero: it would give a wrong return
    // that looks right. The run stops at the first, before its passes.
    const QString firstBlank = totals.firstBlankFigure(start, end, q.Group, q.UseTemporaryRates);
    if (!firstBlank.isEmpty()) throw eBlankFigure(firstBlank);
    // The boxes of each pass come when it has ended, before its failure if it failed.
    try {
        totals.CalculateTaxesByState(result.TaxCalculationID, start, end, q.Group);
        append(result.told, totals.takeTold());
        if (q.Scope == CalcScope::StatesAndTractors) {
            totals.CalculateTaxesByTruck(result.TruckCalculationID, result.TaxCalculationID, start, end, q.Group);
            append(result.told, totals.takeTold());
        }
        totals.writeMarks();
    } catch (...) {
        append(result.told, totals.takeTold());
        throw;
    }
    if (q.PeriodType != QLatin1Char('Q')) {
        totals.writeTruckLines();
        return;
    }
    IftaComputationRequest c;
    c.TaxCalculationID = result.TaxCalculationID;
    c.TruckCalculationID = result.TruckCalculationID;
    c.CalculationDate = ui::dateFormat().today();
    c.StartDate = start;
    c.EndDate = end;
    c.PeriodLetter = q.PeriodType;
    c.PeriodNumber = q.PeriodNumber;
    c.Group = q.Group;
    c.UseTemporaryRates = q.UseTemporaryRates;
    c.TruckLines = totals.truckLines();
    c.TruckRatesLoaded = truckRatesLoaded;
    c.WeightDistanceMiles = totals.weightDistanceMiles(
        {QStringLiteral("OR"), QStringLiteral("ID"), QStringLiteral("KY"), QStringLiteral("NY")});
    computation.CalculateIFTATaxes(c);
}

// Commits the written run: complete, or removed when the commit failed.
IftaRunResult IftaRun::keep(IftaRunResult result) {
    try {
        m_transaction->commit();
    } catch (const std::exception& e) {
        result.told.push_back(errorBox(reasonOf(e)));
        return remove(std::move(result));
    }
    m_transaction.reset();
    result.told.push_back(informationBox(QStringLiteral("Tax calculation complete.")));
    result.outcome = IftaRunResult::Outcome::Completed;
    return result;
}

void IftaRun::rollBack(std::vector<ui::MessageBox>& told) {
    try {
        if (m_transaction) m_transaction->rollback();
    } catch (const db::DbError& e) {
        told.push_back(errorBox(e.message()));
    }
    m_transaction.reset();
}

// Rolls the written run back and tells that its set is being removed.
IftaRunResult IftaRun::remove(IftaRunResult result) {
    rollBack(result.told);
    result.told.push_back(informationBox(QStringLiteral("Tax calculations were not completed successfully. "
                                                        "Calculation set ") +
                                         QString::number(result.TaxCalculationID) +
                                         QStringLiteral(" is not valid and is being removed!")));
    result.outcome = IftaRunResult::Outcome::Removed;
    return result;
}

}  // namespace ledgrix::tax
