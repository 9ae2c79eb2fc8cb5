#include "tax/ifta_run.h"

#include "tax/tax_texts.h"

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
#include <functional>
#include <optional>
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

QString blankFigureText(const QString& blank) {
    return QStringLiteral("The tax calculation was not made, and nothing was written: ") + blank +
           QStringLiteral(".\r\nEnter the missing figure, then calculate again.");
}

// A figure left blank is never a zero: a line without its jurisdiction or
// quantity, a rate without its value or a tractor without the weight its
// weight-distance tax depends on would give a wrong return that looks right.
// Such lines are found before anything is written, the first of them named.
QString IftaRun::firstBlankFigure(const IftaRunRequest& q, Date start, Date end) {
    const QString inGroup = q.Group.isGroup ? QStringLiteral(" AND t.ItemGroup = ?3") : QString();
    db::Values values{db::Value(start), db::Value(end)};
    if (q.Group.isGroup) values.push_back(db::Value(q.Group.code));
    const QString noState = QStringLiteral("(l.StateID IS NULL OR l.StateID = '')");
    const QString anyMiles = QStringLiteral(
        "(l.TaxableMilesLoaded IS NOT NULL OR l.TaxableMilesEmpty IS NOT NULL OR l.NonTaxableMilesLoaded IS NOT NULL "
        "OR l.NonTaxableMilesEmpty IS NOT NULL)");
    // The first line of the lowest trip, mileage before fuel.
    struct Blank {
        std::int64_t trip = 0;
        QString text;
    };
    std::optional<Blank> first;
    auto consider = [&](const QString& sql, const std::function<QString(const db::Statement&)>& describe) {
        auto s = sql::prepare(m_db, sql, values);
        if (!s->step()) return;
        const std::int64_t trip = sql::intOr0(*s, 0);
        if (!first || trip < first->trip) first = Blank{trip, describe(*s)};
    };
    consider(QStringLiteral("SELECT l.TripKey FROM %1 l JOIN %2 t ON t.TripKey = l.TripKey WHERE l.ItemDate BETWEEN ?1 "
                            "AND ?2 AND %3 AND %4%5 ORDER BY l.TripKey, l.MileKey LIMIT 1")
                 .arg(tables::TripMileage.sql(), tables::Trip.sql(), noState, anyMiles, inGroup),
             [](const db::Statement& s) {
                 return QStringLiteral("the State is blank on a mileage line of trip %1 (trip mileage)")
                     .arg(sql::intOr0(s, 0));
             });
    consider(QStringLiteral("SELECT l.TripKey, l.FuelQuantity IS NULL FROM %1 l JOIN %2 t ON t.TripKey = l.TripKey "
                            "WHERE l.LogDate BETWEEN ?1 AND ?2 AND l.ItemCode IS 'TF' AND (l.FuelQuantity IS NULL OR "
                            "%3)%4 ORDER BY l.TripKey, l.FuelEntryKey LIMIT 1")
                 .arg(tables::TripFuel.sql(), tables::Trip.sql(), noState, inGroup),
             [](const db::Statement& s) {
                 return QStringLiteral("the %1 is blank on a tractor fuel line of trip %2 (trip fuel)")
                     .arg(sql::intOr0(s, 1) ? QStringLiteral("Quantity") : QStringLiteral("State"),
                          QString::number(sql::intOr0(s, 0)));
             });
    // A tractor whose miles fall in a weight-distance state taxed at the
    // fleet's rates by weight (quarterly sets only).
    if (q.PeriodType == QLatin1Char('Q'))
        consider(QStringLiteral("SELECT t.TripKey, k.TruckID FROM %1 t JOIN %2 k ON k.TruckKey = t.TruckNo "
                                "WHERE k.TaxWeight IS NULL%3 AND t.TripKey IN (SELECT l.TripKey FROM %4 l JOIN %5 a "
                                "ON a.StateId = l.StateID COLLATE NOCASE WHERE l.ItemDate BETWEEN ?1 AND ?2 AND "
                                "a.WDTFlag = 'F' AND upper(l.StateID) IN ('OR', 'ID', 'KY', 'NM', 'NY')) "
                                "ORDER BY t.TripKey LIMIT 1")
                     .arg(tables::Trip.sql(), tables::Truck.sql(), inGroup, tables::TripMileage.sql(),
                          tables::StateTax.sql()),
                 [](const db::Statement& s) {
                     return QStringLiteral("the Tax Weight is blank for tractor %1 of trip %2 (tractors)")
                         .arg(sql::text(s, 1), QString::number(sql::intOr0(s, 0)));
                 });
    if (first) return first->text;

    // The rates in force in the period for the jurisdictions its lines name.
    const QString rates = q.UseTemporaryRates ? tables::EditTaxRate.sql() : tables::StateTaxRate.sql();
    auto s = sql::prepare(
        m_db,
        QStringLiteral("SELECT r.StateId, r.EffectiveDate FROM %1 r WHERE r.TaxRate IS NULL AND r.EffectiveDate <= ?2 "
                       "AND (r.EffectiveDateEnd IS NULL OR r.EffectiveDateEnd >= ?1) AND upper(r.StateId) IN "
                       "(SELECT upper(StateID) FROM %2 WHERE ItemDate BETWEEN ?1 AND ?2 UNION SELECT upper(StateID) "
                       "FROM %3 WHERE LogDate BETWEEN ?1 AND ?2 AND ItemCode IS 'TF') "
                       "ORDER BY r.StateId, r.EffectiveDate LIMIT 1")
            .arg(rates, tables::TripMileage.sql(), tables::TripFuel.sql()),
        {db::Value(start), db::Value(end)});
    if (s->step())
        return QStringLiteral("the Rate is blank on the %1 rate effective %2 (%3)")
            .arg(sql::text(*s, 0), mdy(sql::date(*s, 1)),
                 q.UseTemporaryRates ? QStringLiteral("pending tax rates") : QStringLiteral("state tax rates"));
    return QString();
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

IftaRunResult IftaRun::run(const IftaRunRequest& q) {
    IftaRunResult result;
    struct Closer {
        IftaRun& run;
        ~Closer() { run.closeTables(); }
    } closer{*this};

    if (!openTables()) {
        ui::showError(QStringLiteral("Unable to open tables for calculation. Restart the program and try again."));
        return result;
    }
    data::zynDataModule().ClearTripFilters();

    if (!q.StartDate || !q.EndDate || q.StartDate->isEmpty() || q.EndDate->isEmpty()) {
        ui::showError(QStringLiteral("You entered an invalid date - please correct the error"));
        return result;
    }
    const Date start = *q.StartDate, end = *q.EndDate;
    if (end < start) {
        ui::showError(QStringLiteral("The start date must be earlier than the end date - please correct the dates"));
        return result;
    }
    const int thisYear = ui::dateFormat().today().year();
    if (std::abs(start.year() - thisYear) > 5 &&
        ui::confirm(QStringLiteral("The start date does not seem reasonable -- are you sure?")) != ui::Answer::Yes)
        return result;
    if (std::abs(end.year() - thisYear) > 5 &&
        ui::confirm(QStringLiteral("The end date does not seem reasonable -- are you sure?")) != ui::Answer::Yes)
        return result;
    if (end < q.Entries.earliest()) {
        ui::showError(QStringLiteral("The end date is less than the earliest fuel or mileage entry in the data files. "
                                     "\r\nThe earliest fuel entry date is ") +
                      mdy(q.Entries.fuelMin) + QStringLiteral(", and the earliest \r\nmileage entry date is ") +
                      mdy(q.Entries.mileageMin) + QStringLiteral(". Please correct the calculation dates"));
        return result;
    }
    if (start > q.Entries.latest()) {
        ui::showError(QStringLiteral("The start date is greater than the latest fuel or mileage entry in the data files. "
                                     "\r\nThe latest fuel entry date is ") +
                      mdy(q.Entries.fuelMax) + QStringLiteral(", and the latest \r\nmileage entry date is ") +
                      mdy(q.Entries.mileageMax) + QStringLiteral(". Please correct the calculation dates"));
        return result;
    }
    int rateCount = 0;
    try {
        rateCount = m_rates.LoadRateArray(m_db, q.UseTemporaryRates, start, end);
    } catch (const std::exception& e) {
        // Nothing is written yet: the run ends here and says why.
        m_rates.DiscardRateArray();
        ui::showError(RunNotStartedText + QString::fromUtf8(e.what()));
        return result;
    }
    if (rateCount == 0) {
        ui::showError(q.UseTemporaryRates
                          ? QStringLiteral("To use temporary rates you must go through the replication process up to "
                                           "BUT NOT INCLUDING the update step for the desired time period.")
                          : QStringLiteral("You must replicate tax rates before you can calculate taxes."));
        return result;
    }

    QString blank;
    try {
        blank = firstBlankFigure(q, start, end);
    } catch (const std::exception& e) {
        m_rates.DiscardRateArray();
        ui::showError(RunNotStartedText + QString::fromUtf8(e.what()));
        return result;
    }
    if (!blank.isEmpty()) {
        m_rates.DiscardRateArray();
        ui::showError(blankFigureText(blank));
        return result;
    }

    data::TzynDataModule& module = data::zynDataModule();
    data::TDBTools& tools = data::DBTools();
    const Date today = ui::dateFormat().today();
    const bool tractors = q.Scope == CalcScope::StatesAndTractors;
    const QString calcType = q.Group.isGroup ? QStringLiteral("G") : QStringLiteral("F");
    std::optional<db::Transaction> transaction;
    // Only a run that holds the outermost transaction knows the detail rows
    // are as committed, so that another connection reads them alike.
    const bool outermost = !m_db.inTransaction();
    try {
        transaction.emplace(m_db, db::Transaction::Mode::Immediate);
    } catch (const std::exception& e) {
        m_rates.DiscardRateArray();
        ui::showError(RunNotStartedText + QString::fromUtf8(e.what()));
        return result;
    }
    std::optional<ui::BusyCursor> busy(std::in_place);

    // Set headers. A key that cannot be drawn stops the run before anything is written.
    try {
        result.TaxCalculationID = tools.GetTableKey(module.TaxIdTable);
    } catch (const std::exception&) {
        busy.reset();
        ui::showError(QStringLiteral("Error while inserting into zynDatamodule.taxIdTable"));
        m_rates.DiscardRateArray();
        return result;
    }
    bool failed = false, stopped = false;
    try {
        try {
            sql::exec(m_db, QStringLiteral("INSERT INTO %1 (TaxCalculationID, CalculationDate, TaxPeriodNumber, "
                                           "Posted, TaxYear, StartDate, EndDate, CalculationType, PeriodType) "
                                           "VALUES (?, ?, ?, 0, ?, ?, ?, ?, ?)")
                                .arg(tables::TaxId.sql()),
                      {db::Value(result.TaxCalculationID), db::Value(today), db::Value(q.PeriodNumber),
                       db::Value(q.TaxYear), db::Value(start), db::Value(end), db::Value(calcType),
                       db::Value(QString(q.PeriodType))});
        } catch (const db::DbError&) {
            ui::showError(QStringLiteral("Post error(1) on TaxIdTable"));
            throw eDBTaxCalcError(QStringLiteral("Post error(1) on TaxIdTable"));
        }
        if (tractors) {
            try {
                result.TruckCalculationID = tools.GetTableKey(module.TruckCalcIDTable);
            } catch (const std::exception&) {
                ui::showError(QStringLiteral("Error while inserting into zynDatamodule.TruckCalcIdTable"));
                throw eDBTaxCalcError(QStringLiteral("Error while inserting into zynDatamodule.TruckCalcIdTable"));
            }
            try {
                sql::exec(m_db,
                          QStringLiteral("INSERT INTO %1 (TruckCalculationID, CalculationDate, TaxPeriodNumber, "
                                         "Posted, TaxYear, StartDate, EndDate, CalculationType, PeriodType, "
                                         "TaxCalculationID) VALUES (?, ?, ?, 0, ?, ?, ?, ?, ?, ?)")
                              .arg(tables::TruckCalcId.sql()),
                          {db::Value(result.TruckCalculationID), db::Value(today), db::Value(q.PeriodNumber),
                           db::Value(q.TaxYear), db::Value(start), db::Value(end), db::Value(calcType),
                           db::Value(QString(q.PeriodType)), db::Value(result.TaxCalculationID)});
            } catch (const db::DbError&) {
                ui::showError(QStringLiteral("Post error21) on TruckCalculationTable"));
                throw eDBTaxCalcError(QStringLiteral("Post error21) on TruckCalculationTable"));
            }
        }

        IftaTotals totals(m_db, m_rates, m_progress);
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
        totals.CalculateTaxesByState(result.TaxCalculationID, start, end, q.Group);
        if (tractors)
            totals.CalculateTaxesByTruck(result.TruckCalculationID, result.TaxCalculationID, start, end, q.Group);
        totals.writeMarks();
        if (q.PeriodType == QLatin1Char('Q')) {
            IftaComputationRequest c;
            c.TaxCalculationID = result.TaxCalculationID;
            c.TruckCalculationID = result.TruckCalculationID;
            c.CalculationDate = today;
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
            IftaTaxComputation(m_db, m_rates, m_progress).CalculateIFTATaxes(c);
        } else {
            totals.writeTruckLines();
        }
        transaction->commit();
    } catch (const IftaRunStopped&) {
        stopped = true;
    } catch (const eDBTaxCalcError& e) {
        if (!e.shown()) ui::showError(e.message());
        failed = true;
    } catch (const db::DbError& e) {
        ui::showError(e.message());
        failed = true;
    } catch (const std::exception& e) {
        ui::showError(QString::fromLocal8Bit(e.what()));
        failed = true;
    }
    m_rates.DiscardRateArray();
    busy.reset();
    if (failed || stopped) {
        try {
            transaction->rollback();
        } catch (const db::DbError& e) {
            ui::showError(e.message());
        }
    }
    if (stopped) {
        result.outcome = IftaRunResult::Outcome::Stopped;
        return result;
    }
    if (failed) {
        ui::showInformation(QStringLiteral("Tax calculations were not completed successfully. Calculation set ") +
                            QString::number(result.TaxCalculationID) +
                            QStringLiteral(" is not valid and is being removed!"));
        result.outcome = IftaRunResult::Outcome::Removed;
        return result;
    }
    ui::showInformation(QStringLiteral("Tax calculation complete."));
    result.outcome = IftaRunResult::Outcome::Completed;
    return result;
}

}  // namespace ledgrix::tax
