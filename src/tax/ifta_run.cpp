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

// Shows the boxes the passes kept, in order; a Cancel where a box offers it stops the run.
void tellPasses(IftaTotals& totals) {
    for (const ui::MessageBox& box : totals.takeTold())
        if (ui::messages().show(box) == ui::Answer::Cancel && box.buttons == ui::Buttons::OkCancel)
            throw eDBTaxCalcError(box.text);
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
                      ui::longDate(q.Entries.fuelMin) + QStringLiteral(", and the earliest \r\nmileage entry date is ") +
                      ui::longDate(q.Entries.mileageMin) + QStringLiteral(". Please correct the calculation dates"));
        return result;
    }
    if (start > q.Entries.latest()) {
        ui::showError(QStringLiteral("The start date is greater than the latest fuel or mileage entry in the data files. "
                                     "\r\nThe latest fuel entry date is ") +
                      ui::longDate(q.Entries.fuelMax) + QStringLiteral(", and the latest \r\nmileage entry date is ") +
                      ui::longDate(q.Entries.mileageMax) + QStringLiteral(". Please correct the calculation dates"));
        return result;
    }
    int rateCount = 0;
    try {
        rateCount = m_rates.LoadRateArray(m_db, q.UseTemporaryRates, start, end);
    } catch (const std::exception& e) {
        // Nothing is written yet: the run ends here and says why.
        m_rates.DiscardRateArray();
        ui::showError(RunNotStartedText + db::clerkText(e));
        return result;
    }
    if (rateCount == 0) {
        ui::showError(q.UseTemporaryRates
                          ? QStringLiteral("To use temporary rates you must go through the replication process up to "
                                           "BUT NOT INCLUDING the update step for the desired time period.")
                          : QStringLiteral("You must replicate tax rates before you can calculate taxes."));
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
        ui::showError(RunNotStartedText + db::clerkText(e));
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
    QString blank;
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
        // A figure left blank is never a zero: it would give a wrong return
        // that looks right. The run stops at the first, before its passes.
        const QString firstBlank =
            totals.firstBlankFigure(start, end, q.Group, q.UseTemporaryRates);
        if (!firstBlank.isEmpty()) throw eBlankFigure(firstBlank);
        // The boxes of each pass come when it has ended, before its failure if it failed.
        try {
            totals.CalculateTaxesByState(result.TaxCalculationID, start, end, q.Group);
            tellPasses(totals);
            if (tractors) {
                totals.CalculateTaxesByTruck(result.TruckCalculationID, result.TaxCalculationID, start, end, q.Group);
                tellPasses(totals);
            }
            totals.writeMarks();
        } catch (...) {
            tellPasses(totals);
            throw;
        }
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
    } catch (const eBlankFigure& e) {
        blank = e.blank();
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
    if (passesEnded)
        passesEnded();
    if (failed || stopped || !blank.isEmpty()) {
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
    if (!blank.isEmpty()) {
        // Nothing is left of the run, its set numbers included: it ended before it began.
        ui::showError(blankFigureText(blank));
        return IftaRunResult{};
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
