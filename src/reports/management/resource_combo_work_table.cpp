/*
 * Turns trip mileage into the rows of the resource combinations report and lists the resources the
 * dialog offers. CreateWorkTable must come first and the table must be open; BuildWorkTable then
 * runs two grouped queries, one for the miles of each primary resource and one for its pairs, and
 * holds both results in a Sums. buildOne takes one chosen key after another and appends a row for
 * each pair, with names from displayKey and its cache. Reading and writing share one transaction,
 * which the build also tries to commit when it ends early.
 */
#include "reports/management/resource_combo_work_table.h"

#include "data/tables/definition_options.h"
#include "data/tables/table_definitions.h"
#include "data/tables/table_names.h"
#include "data/zyn_alias.h"
#include "platform/db/database.h"
#include "platform/ui/message_service.h"
#include "reports/management/management_work_table.h"
#include "reports/management/report_work_table.h"
#include "reports/open_query.h"
#include "reports/report_run.h"

#include <functional>
#include <optional>

namespace ledgrix::reports::management {

namespace {

using db::Value;

// How a kind reaches the mileage rows: the table that names it per trip and its key column.
struct KindSource {
    QString table;  // quoted, through the alias
    const char* keyColumn;
};

QString quotedRef(const data::tables::TableName& table) { return QStringLiteral("\"%1\"").arg(table.aliased()); }

// A tractor stands on the trip row itself, so a trip row names at most one; drivers and trailers
// come from tables of their own, where a trip can have several rows. TruckNo holds the value that
// displayKey looks up as TruckKey.
KindSource sourceOf(ResourceKind kind) {
    switch (kind) {
    case ResourceKind::Driver: return {quotedRef(data::tables::TripDriver), "DriverKey"};
    case ResourceKind::Tractor: return {quotedRef(data::tables::Trip), "TruckNo"};
    case ResourceKind::Trailer: return {quotedRef(data::tables::TripTrailer), "TrailerKey"};
    }
    return {QString(), ""};
}

const QString QueryName = QStringLiteral("resourceCombo");

}  // namespace

const QString ResourceComboCreateFailedText =
    QStringLiteral("Table Creation failed for Resource Combination report work table ");

QString resourceWord(ResourceKind kind) {
    switch (kind) {
    case ResourceKind::Driver: return QStringLiteral("driver");
    case ResourceKind::Tractor: return QStringLiteral("tractor");
    case ResourceKind::Trailer: return QStringLiteral("trailer");
    }
    return QString();
}

QString combinationCaption(ResourceCombination c) {
    const auto proper = [](ResourceKind k) {
        QString w = resourceWord(k);
        // Needs a word that is not empty, which holds for the three kinds. Driver and Tractor give
        // "Driver / Tractor".
        w[0] = w[0].toUpper();
        return w;
    };
    return proper(c.primary) + QStringLiteral(" / ") + proper(c.second);
}

db::TableDef resourceComboLayout() {
    using namespace data::detail;
    db::TableDef t;
    t.fileName = data::tables::RepTemp.file();
    // A row is one pair. Resource1Miles repeats the primary resource's total on each of its lines,
    // so it must be taken once per group and not summed over them. The resource words fit in 8
    // characters, the longest having 7.
    t.fields = {
        autoInc(QStringLiteral("primaryKey")),
        db::alpha(QStringLiteral("Resource1"), 8),
        db::alpha(QStringLiteral("Resource2"), 8),
        db::longInt(QStringLiteral("Resource1Key")),
        db::longInt(QStringLiteral("Resource2Key")),
        db::number(QStringLiteral("Resource1Miles")),
        db::number(QStringLiteral("Resource2MilesLoaded")),
        db::number(QStringLiteral("Resource2MilesEmpty")),
        db::alpha(QStringLiteral("Resource1SKey"), 50),
        db::alpha(QStringLiteral("Resource2Skey"), 50),
    };
    // resourceSKeyIdx is the order the report is read in; resourceKeyIdx is the one the table is
    // created on.
    t.indexes = {
        db::primaryIndex({QStringLiteral("primaryKey")}),
        db::secondaryIndex(QStringLiteral("resourceSKeyIdx"), {QStringLiteral("Resource1SKey"), QStringLiteral("Resource2SKey")},
                           CaseInsensitive),
        db::secondaryIndex(QStringLiteral("resourceKeyIdx"), {QStringLiteral("Resource1"), QStringLiteral("Resource2")},
                           CaseInsensitive),
    };
    return t;
}

bool ResourceComboWorkTable::CreateWorkTable(db::Table& work, const QString& prefix) {
    return ReportWorkTable::createOrTell(work, prefix, resourceComboLayout(), QStringLiteral("resourceKeyIdx"),
                                         ResourceComboCreateFailedText);
}

QString ResourceComboWorkTable::noResultsText(std::int32_t truckKey) {
    return QStringLiteral("For truck ") + QString::number(truckKey) + QStringLiteral(" the query returned no results ");
}

namespace {

// The order of the four columns matters to the readers, which fetch them by position: taxable and
// non-taxable loaded, then taxable and non-taxable empty. coalesce gives 0 where a group holds
// only nulls.
const QString MileageSums = QStringLiteral(
    "coalesce(sum(m.TaxableMilesLoaded), 0), coalesce(sum(m.NonTaxableMilesLoaded), 0), "
    "coalesce(sum(m.TaxableMilesEmpty), 0), coalesce(sum(m.NonTaxableMilesEmpty), 0)");

// The mileage rows of every resource of a kind, as a join: each trip once per
// resource however often it lists the resource, `p.Resource` its key.
QString tripsOfEvery(ResourceKind kind, const ResourceComboWorkTable::Options& options) {
    const KindSource s = sourceOf(kind);
    // distinct keeps a trip of 100 miles that lists the same driver twice at 100, not 200, and
    // rows without a key are dropped. The where clause comes last, so a caller can add only
    // grouping and ordering after this text, and must bind the dates when they are set.
    return QStringLiteral(" join (select distinct TripKey, %2 as Resource from %1 where %2 is not null) p "
                          "on p.TripKey = m.TripKey")
               .arg(s.table, QString::fromLatin1(s.keyColumn)) +
           (options.dates ? QStringLiteral(" where m.ItemDate >= :start and m.ItemDate <= :end") : QString());
}

// Binds the date range tripsOfEvery names, when the options have one.
std::function<void(db::Query&)> bindDatesOf(const ResourceComboWorkTable::Options& options) {
    // Copies the dates, so the returned function does not depend on the options staying alive.
    return [dates = options.dates](db::Query& q) {
        if (dates) {
            q.setParam(QStringLiteral("start"), Value(dates->first));
            q.setParam(QStringLiteral("end"), Value(dates->second));
        }
    };
}

// A build that ends early keeps the rows it wrote; its read ends with them.
void keepRowsWritten(std::optional<db::Transaction>& fill) {
    try {
        // The optional is empty when the transaction could not even be started.
        if (fill)
            fill->commit();
    } catch (...) {
        // A failure that undid the transaction left nothing to keep.
    }
}

}  // namespace

// Returns true only after each chosen key was handled, the transaction was committed and the
// notices were shown. step may be an empty function.
bool ResourceComboWorkTable::BuildWorkTable(const Options& options, const std::function<void()>& step) {
    // Any failure, a stop included, ends the build without a message, keeping
    // the rows written.
    if (options.primaryKeys.empty())
        return false;
    m_displayKeys.clear();  // the names as well come from the moment the build reads
    // Declared outside the try block so that the handlers can still commit it.
    std::optional<db::Transaction> fill;
    try {
        // Every primary resource's total and pairs come from one grouped pass
        // each, not two queries per resource.
        const ResourceCombination c = options.combination;
        // The lines are read at one moment and only the work table is written;
        // the notices wait for its end, so that no read is held while a box is up.
        fill.emplace(m_work.database(), db::Transaction::Mode::Deferred);
        // Holds the sums of every primary resource the queries find, chosen or not; buildOne picks
        // from them by key.
        Sums sums;
        {
            // This query does not join the second resource; otherwise a 300 mile trip with two
            // trailers would count 600 for its driver. The enclosing block ends it before the next
            // query opens under the same name.
            OpenQuery totals(QueryName,
                             QStringLiteral("select p.Resource, ") + MileageSums +
                                 QStringLiteral(" from \"%1\" m").arg(data::tables::TripMileage.aliased()) +
                                 tripsOfEvery(c.primary, options) + QStringLiteral(" group by p.Resource"),
                             bindDatesOf(options));
            for (totals->first(); !totals->eof(); totals->next()) {
                // Adds the four parts into one figure: 120 and 30 loaded with 10 and 0 empty give
                // 160.
                ledgrix::Fixed miles;
                for (int i = 1; i <= 4; ++i)
                    miles += totals->field(i).asFixed();
                sums.primaryMiles[static_cast<std::int32_t>(totals->field(0).asInt())] = miles;
            }
        }
        const KindSource second = sourceOf(c.second);
        const QString secondKey = QStringLiteral("s.") + QString::fromLatin1(second.keyColumn);
        // Columns are 0 the primary key, 1 the second key, 2 and 3 loaded, 4 and 5 empty, 6 the
        // number of rows whose second key is not null. The join repeats a trip's miles for each
        // second resource on it, so a 300 mile trip with two trailers adds 300 to both pairs, and
        // the travel shares of a group can pass 100%.
        OpenQuery pairs(QueryName,
                        QStringLiteral("select p.Resource, ") + secondKey + QStringLiteral(", ") + MileageSums +
                            QStringLiteral(", count(") + secondKey +
                            QStringLiteral(") from \"%1\" m join ").arg(data::tables::TripMileage.aliased()) +
                            second.table + QStringLiteral(" s on s.TripKey = m.TripKey") +
                            tripsOfEvery(c.primary, options) + QStringLiteral(" group by p.Resource, ") + secondKey +
                            QStringLiteral(" order by p.Resource, ") + secondKey,
                        bindDatesOf(options));
        // Reduces the four mileage columns to loaded and empty. The query's order leaves each list
        // sorted by the second key, and buildOne appends in that order.
        for (pairs->first(); !pairs->eof(); pairs->next())
            sums.pairs[static_cast<std::int32_t>(pairs->field(0).asInt())].push_back(
                {static_cast<std::int32_t>(pairs->field(1).asInt()), pairs->field(2).asFixed() + pairs->field(3).asFixed(),
                 pairs->field(4).asFixed() + pairs->field(5).asFixed(), pairs->field(6).asInt()});
        QStringList notices;
        // This list decides which resources get rows and in which order they are written; a key
        // listed twice would be written twice.
        for (const std::int32_t key : options.primaryKeys)
            buildOne(options, key, sums, step, notices);
        fill->commit();
        for (const QString& notice : notices)
            ui::showInformation(notice);
        return true;
    } catch (const ReportRun::StopAsked&) {
        // This handler has to stand before the general one, which would turn a stop into a plain
        // false.
        keepRowsWritten(fill);
        throw;  // the question comes once the read is over
    } catch (...) {
        keepRowsWritten(fill);
        return false;
    }
}

bool ResourceComboWorkTable::BuildWorkTable(const Options& options, ReportRun& run) {
    // Carries the result out of the lambda and stays false if the build throws.
    bool built = false;
    // The first function does the fill and moves the run on at each step; the second gives the run
    // a way to empty the work table.
    run.fillAtOneMoment([&] { built = BuildWorkTable(options, [&run] { run.step(); }); },
                        [this] { m_work.emptyTable(); });
    return built;
}

// Writes the group of one primary resource, a row for each pair found in the sums. A key without
// pairs writes no row but still makes both steps, so the progress count holds.
void ResourceComboWorkTable::buildOne(const Options& options, std::int32_t key, const Sums& sums,
                                      const std::function<void()>& step, QStringList& notices) {
    const ResourceCombination c = options.combination;
    const auto total = sums.primaryMiles.find(key);
    // A resource without mileage in the range is missing from the map and counts as zero miles.
    const ledgrix::Fixed primaryMiles = total == sums.primaryMiles.end() ? ledgrix::Fixed() : total->second;
    // The steps stand before the first and after the last row of the group, so a stop thrown from
    // one cannot leave a group half written.
    if (step)
        step();

    // Looked up once for the group, as each of its rows carries the same name.
    const QString primaryDisplay = displayKey(c.primary, key);
    if (const auto pairs = sums.pairs.find(key); pairs != sums.pairs.end()) {
        for (const PairSums& pair : pairs->second) {
            // A count of 0 means that the group's second key is null. The notice is only collected
            // here, and the row is written all the same.
            if (pair.count == 0 && c.primary == ResourceKind::Tractor && c.second == ResourceKind::Driver)
                notices << noResultsText(key);
            m_work.append();
            m_work.field(QStringLiteral("Resource1")).setValue(Value(resourceWord(c.primary)));
            m_work.field(QStringLiteral("Resource2")).setValue(Value(resourceWord(c.second)));
            m_work.field(QStringLiteral("Resource1Key")).setValue(Value(key));
            m_work.field(QStringLiteral("Resource2Key")).setValue(Value(pair.second));
            m_work.field(QStringLiteral("Resource1Miles")).setValue(Value(primaryMiles));
            m_work.field(QStringLiteral("Resource2MilesLoaded")).setValue(Value(pair.loaded));
            m_work.field(QStringLiteral("Resource2MilesEmpty")).setValue(Value(pair.empty));
            m_work.field(QStringLiteral("Resource1SKey")).setValue(Value(primaryDisplay));
            m_work.field(QStringLiteral("Resource2Skey")).setValue(Value(displayKey(c.second, pair.second)));
            m_work.post();
        }
    }
    if (step)
        step();
}

QString ResourceComboWorkTable::displayKey(ResourceKind kind, std::int32_t key) {
    // The kind is part of the cache key because a driver and a trailer can have the same number.
    const auto slot = std::make_pair(static_cast<int>(kind), key);
    if (const auto it = m_displayKeys.find(slot); it != m_displayKeys.end())
        return it->second;
    QString sql;
    switch (kind) {
    case ResourceKind::Driver:
        sql = QStringLiteral("select LastName, FirstName, MiddleName from \"%1\" where DriverKey = :key")
                  .arg(data::tables::Driver.aliased());
        break;
    case ResourceKind::Tractor:
        sql = QStringLiteral("select TruckID from \"%1\" where TruckKey = :key").arg(data::tables::Truck.aliased());
        break;
    case ResourceKind::Trailer:
        sql =
            QStringLiteral("select TrailerID from \"%1\" where TrailerKey = :key").arg(data::tables::Trailer.aliased());
        break;
    }
    OpenQuery q(QueryName, sql, [key](db::Query& query) { query.setParam(QStringLiteral("key"), Value(key)); });
    QString text;
    // A key without a row in its table still gets a text: 57 becomes "57 ** Error". A driver's
    // text is last name, first name and one middle letter, as in "Doe, Jane Q"; with an empty
    // middle name it ends in a blank.
    if (q->isEmpty())
        text = QString::number(key) + QStringLiteral(" ** Error");
    else if (kind == ResourceKind::Driver)
        text = q->field(0).asString() + QStringLiteral(", ") + q->field(1).asString() + QLatin1Char(' ') +
               q->field(2).asString().left(1);
    else
        text = q->field(0).asString();
    // The error text is cached as well, so an unknown key is queried only once per build.
    m_displayKeys.emplace(slot, text);
    return text;
}

QString ResourceComboWorkTable::GetDriverSKey(std::int32_t key) { return displayKey(ResourceKind::Driver, key); }
QString ResourceComboWorkTable::GetTractorSKey(std::int32_t key) { return displayKey(ResourceKind::Tractor, key); }
QString ResourceComboWorkTable::GetTrailerSKey(std::int32_t key) { return displayKey(ResourceKind::Trailer, key); }

// Queries the table on each call and keeps nothing between calls.
std::vector<ResourceEntry> resourceEntries(ResourceKind kind) {
    QString sql;
    switch (kind) {
    case ResourceKind::Tractor:
        // The key breaks ties between IDs that are equal without regard to case, so their order is
        // fixed.
        sql = QStringLiteral("select TruckKey, TruckID from \"%1\" order by TruckID collate nocase, TruckKey")
                  .arg(data::tables::Truck.aliased());
        break;
    case ResourceKind::Driver:
        // Drivers are listed by key, not by name.
        sql = QStringLiteral("select DriverKey, LastName, FirstName from \"%1\" order by DriverKey")
                  .arg(data::tables::Driver.aliased());
        break;
    case ResourceKind::Trailer:
        sql = QStringLiteral("select TrailerKey, TrailerID from \"%1\" order by TrailerID collate nocase, TrailerKey")
                  .arg(data::tables::Trailer.aliased());
        break;
    }
    // A driver's text joins two columns where the others use one. It has no middle initial, unlike
    // the text displayKey makes.
    const bool driver = kind == ResourceKind::Driver;
    db::Query q(QStringLiteral("resourceComboTree"), data::zynAlias());
    q.setSql(sql);
    q.prepare();
    q.open();
    std::vector<ResourceEntry> entries;
    for (q.first(); !q.eof(); q.next()) {
        const QString text = driver ? q.field(1).asString() + QStringLiteral(", ") + q.field(2).asString()
                                    : q.field(1).asString();
        entries.push_back({static_cast<std::int32_t>(q.field(0).asInt()), text});
    }
    q.close();
    q.unprepare();
    return entries;
}

// The ascending key order sets the order of writing in a build without a selection; the order of
// the printed report comes from the index.
std::vector<std::int32_t> allResourceKeys(ResourceKind kind) {
    switch (kind) {
    case ResourceKind::Driver:
        return keysOf(
            QStringLiteral("select DriverKey from \"%1\" order by DriverKey").arg(data::tables::Driver.aliased()));
    case ResourceKind::Tractor:
        return keysOf(
            QStringLiteral("select TruckKey from \"%1\" order by TruckKey").arg(data::tables::Truck.aliased()));
    case ResourceKind::Trailer:
        return keysOf(
            QStringLiteral("select TrailerKey from \"%1\" order by TrailerKey").arg(data::tables::Trailer.aliased()));
    }
    return {};
}

}  // namespace ledgrix::reports::management
