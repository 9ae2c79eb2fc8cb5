/*
 * Moves finished calculation sets into the history tables. Each list line carries its set's key
 * behind a caret, which parseLine turns back into a PostingItem. post() handles all chosen items
 * in one immediate transaction and sends each down the state or the IFTA path; the IFTA path goes
 * on to the tractor set and notes the rate sets used, which are copied after the last item. The
 * counts, the rate sets and the lists of items that another program posted or deleted meanwhile
 * are members that post() clears at its start. An exception leaves post() before the commit.
 */
#include "tax/tax_posting.h"

#include "data/data_module.h"
#include "data/db_tools.h"
#include "data/tables/table_names.h"
#include "platform/db/database.h"
#include "platform/db/errors.h"
#include "platform/db/sql_dialect.h"
#include "platform/ui/app_services.h"
#include "platform/ui/date_texts.h"
#include "platform/ui/message_service.h"
#include "tax/listed_set_check.h"
#include "tax/tax_sql.h"

#include <QStringList>
#include <algorithm>

namespace ledgrix::tax {

namespace tables = data::tables;

// This text and the two below end in a space because the set's number is appended directly,
// followed by ContinuingText.
const QString NoTaxCalcEntriesText =
    QStringLiteral("There are no tax calculation entries associated with calculation set ");
const QString NoTractorEntriesText =
    QStringLiteral("There are no tractor (tax) calculation entries associated with calculation ID ");
const QString NoStateEntriesText =
    QStringLiteral("There are no state calculation entries associated with calculation set ");
const QString ContinuingText = QStringLiteral(" continuing with next set...");

namespace {

// Columns copied from a line of taxcalculation.db.
const QString TaxLineColumns = QStringLiteral(
    "StateId, SeqNo, TaxCalculationID, TaxableMilesLoaded, TaxableMilesEmpty, NonTaxableMilesLoaded, "
    "NonTaxableMilesEmpty, MileageTax, WeightDistanceTax, FuelSurchargeTax, IFTAFuelTax, FuelQuantity, TaxPaid, "
    "TaxRate, TaxType, GroupCode, NetTaxableGallons, TotalTaxMiles, TaxableGallons, SortOrder");
// Columns copied from a line of truckcalculation.db (history keeps no WDTRate).
const QString TractorLineColumns = QStringLiteral(
    "TruckKey, StateId, SeqNo, TruckCalculationID, TaxableMilesLoaded, TaxableMilesEmpty, NonTaxableMilesLoaded, "
    "NonTaxableMilesEmpty, MileageTax, WeightDistanceTax, FuelSurchargeTax, IFTAFuelTax, FuelQuantity, TaxPaid, "
    "TaxRate, TaxType, GroupCode, NetTaxableGallons, TotalTaxMiles, TaxableGallons, SortOrder, TaxCalculationID");
// Columns copied from a line of statecalculation.db.
const QString StateLineColumns = QStringLiteral(
    "TaxCalculationID, StateId, ItemKey, LadenWeight, UnLadenWeight, OdometerStart, OdometerEnd, "
    "TaxableMilesLoaded, TaxableMilesEmpty, NonTaxableMilesLoaded, NonTaxableMilesEmpty, LadenRate, UnladenRate, "
    "TaxDue, OtherTax, OtherTaxType, Penalty, Interest");
// Columns of a rate record kept in StateTaxRateHistory.db.
const QString RateColumns = QStringLiteral(
    "StateId, TaxYear, TaxQuarter, EffectiveDate, TaxRate, DefaultRate, RefundRate, AssessmentRate, "
    "WeightDistanceTax, UnloadedHighwayRate, LoadedHighwayRate, UnloadedOtherRate, LoadedOtherRate, "
    "WeightDistanceTaxRate, TaxRateSetNo, IFTASortOrder, EffectiveDateEnd");

// Copies the rows of `from` that `where` selects, in `orderBy` order, to
// `to`, each with a new DetailKey of `keyed` and, when given, `postingCode`;
// then deletes exactly the rows copied. Returns how many rows moved.
std::int64_t moveRows(db::Database& db, const QString& from, const QString& where, const db::Values& whereValues,
                      const QString& orderBy, const QString& to, db::Table& keyed, const QString& columns,
                      const std::optional<std::int64_t>& postingCode, bool deleteCopied = true) {
    // The row key identifies each source row through all three steps: select, copy and delete.
    const QString keyColumn = db::rowKey();
    // The keys are collected and the select is closed before anything is written, so the inserts
    // and deletes do not disturb a running query. The order of this list is also the order in
    // which the new DetailKeys are drawn.
    std::vector<std::int64_t> rowids;
    {
        auto select = sql::prepare(
            db, QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %4").arg(keyColumn, from, where, orderBy),
            whereValues);
        while (select->step()) rowids.push_back(select->column(0).toInt());
    }
    // With nothing selected no key is drawn and no statement is prepared.
    if (rowids.empty()) return 0;
    data::TDBTools& tools = data::DBTools();
    // Column and placeholder are present or absent together, which keeps the INSERT list and the
    // SELECT list aligned. With a code they read "DetailKey, PostingCode, ..." and "?, ?, ...".
    const QString codeColumn = postingCode ? QStringLiteral("PostingCode, ") : QString();
    const QString codeMark = postingCode ? QStringLiteral("?, ") : QString();
    auto insert = db.prepare(QStringLiteral("INSERT INTO %1 (DetailKey, %2%3) SELECT ?, %4%3 FROM %5 WHERE %6 = ?")
                                 .arg(to, codeColumn, columns, codeMark, from, keyColumn));
    for (const std::int64_t rowid : rowids) {
        // Counts the placeholders: the new key is 1, the posting code 2 and the row key 3. Without
        // a code the row key moves up to 2.
        int n = 1;
        insert->reset();
        insert->bind(n++, db::Value(tools.GetTableKey(keyed)));
        if (postingCode) insert->bind(n++, db::Value(*postingCode));
        insert->bind(n, db::Value(rowid));
        insert->step();
        // The SELECT names a single row key, so one new row is expected. Any other count means the
        // row was not copied, and the exception comes before a source row is deleted.
        if (insert->changes() != 1)
            throw eDBTaxPostError(QStringLiteral("Unable to copy a row of %1 to %2").arg(from, to));
    }
    // Deleting starts only when all copies are made. The rate sets pass false here, so their
    // source rows stay.
    if (deleteCopied) {
        auto erase = db.prepare(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(from, keyColumn));
        for (const std::int64_t rowid : rowids) {
            erase->reset();
            erase->bind(1, db::Value(rowid));
            erase->step();
        }
    }
    return static_cast<std::int64_t>(rowids.size());
}

}  // namespace

// The id is printed twice, once for the reader and once behind the caret for parseLine. Id 12,
// type "Q", number 3 and year 2024 start the line with "  12   Q3 2024"; two dates, each 11 wide,
// follow. The widths are minimums: a longer value is not cut but pushes the rest to the right.
QString iftaLineText(std::int32_t id, const QString& periodType, std::int64_t periodNumber, std::int64_t taxYear,
                     ledgrix::Date start, ledgrix::Date end) {
    const QString period = periodType.trimmed() + QString::number(periodNumber);
    return QString::asprintf("%4d %4s%5s%11s%11s            ^%3d", id, qPrintable(period),
                             qPrintable(QString::number(taxYear)), qPrintable(ui::longDate(start)),
                             qPrintable(ui::longDate(end)), id);
}

// Two blank fields, each 11 wide, stand where an IFTA line has its dates, so the columns before
// and after them keep their places. The state also follows the id behind the caret, as in "^ 12
// state=TX", because the id alone does not identify a state set.
QString stateLineText(std::int32_t id, const QString& intervalType, std::int64_t periodNumber, std::int64_t taxYear,
                      const QString& stateId) {
    const QString period = intervalType.trimmed() + QString::number(periodNumber);
    return QString::asprintf("%4d %4s%5s%11s%11s%4s            ^%3d state=%2s", id, qPrintable(period),
                             qPrintable(QString::number(taxYear)), " ", " ", qPrintable(stateId), id,
                             qPrintable(stateId));
}

// Cuts the line at the last caret, the same one parseLine uses, and then drops the padding before
// it. A line without a caret is kept whole except for its trailing spaces.
QString shownLineText(const QString& line) {
    const qsizetype caret = line.lastIndexOf(QLatin1Char('^'));
    QString shown = caret < 0 ? line : line.left(caret);
    while (shown.endsWith(QLatin1Char(' '))) shown.chop(1);
    return shown;
}

// Reads the key back from a line built by iftaLineText or stateLineText. Only the part behind the
// last caret counts, so the visible columns can change without affecting it. A line without a
// caret or without a readable id gives nullopt.
std::optional<PostingItem> parseLine(const QString& line) {
    const qsizetype caret = line.lastIndexOf(QLatin1Char('^'));
    if (caret < 0) return std::nullopt;
    QString idText = line.mid(caret + 1);
    PostingItem item;
    const qsizetype state = idText.indexOf(QStringLiteral("state="));
    if (state >= 0) {
        // The 6 is the length of "state=". For " 12 state=TX" the marker is at 4, so the state is
        // read from position 10 as "TX", and the text left for the id is " 12 ".
        item.state = idText.mid(state + 6, 2).trimmed();
        idText = idText.left(state);
        // IFTA items carry an empty state, so a state line that lost its state is refused instead
        // of passing for an IFTA set with the same id.
        if (item.state.isEmpty()) return std::nullopt;
    }
    bool ok = false;
    item.id = idText.trimmed().toInt(&ok);
    // toInt also fails on empty text and on a number too large for an int.
    if (!ok) return std::nullopt;
    return item;
}

TaxPosting::TaxPosting(db::Database& db) : m_db(db) {}

// Counts posted rows too, and only those of the IFTA id table. True therefore does not mean that
// something is left to post.
bool TaxPosting::anyTaxIdRows() const {
    auto s = sql::prepare(m_db, QStringLiteral("SELECT COUNT(*) FROM %1").arg(tables::TaxId.sql()));
    return s->step() && s->column(0).toInt() > 0;
}

// Lists the IFTA sets first and the state sets after them. Each line is stored with its
// PostingItem, whose state is empty for an IFTA set and filled from the row for a state set.
std::vector<UnpostedLine> TaxPosting::unpostedLines() const {
    std::vector<UnpostedLine> lines;
    auto ifta = sql::prepare(m_db, QStringLiteral("SELECT TaxCalculationID, TaxPeriodNumber, TaxYear, StartDate, "
                                                  "EndDate, PeriodType FROM %1 WHERE Posted = 0 "
                                                  "ORDER BY TaxCalculationID, CalculationDate")
                                       .arg(tables::TaxId.sql()));
    while (ifta->step()) {
        const auto id = static_cast<std::int32_t>(sql::intOr0(*ifta, 0));
        lines.push_back({iftaLineText(id, sql::text(*ifta, 5), sql::intOr0(*ifta, 1), sql::intOr0(*ifta, 2),
                                      sql::date(*ifta, 3), sql::date(*ifta, 4)),
                         PostingItem{id, {}}});
    }
    // The null test is needed because in SQL a comparison of NULL with 1 is not true; without it,
    // sets whose flag was never filled would be left out.
    auto states = sql::prepare(m_db, QStringLiteral("SELECT TaxCalculationID, TaxPeriodNumber, TaxYear, IntervalType, "
                                                    "StateId FROM %1 WHERE Posted IS NULL OR Posted <> 1 "
                                                    "ORDER BY StateId, TaxCalculationID, CalculationDate")
                                         .arg(tables::StateCalcId.sql()));
    while (states->step()) {
        const auto id = static_cast<std::int32_t>(sql::intOr0(*states, 0));
        const QString state = sql::text(*states, 4);
        lines.push_back({stateLineText(id, sql::text(*states, 3), sql::intOr0(*states, 1), sql::intOr0(*states, 2),
                                       state),
                         PostingItem{id, state}});
    }
    return lines;
}

// One more than the highest code in all the given tables: 7 in one and 9 in another give 10. MAX
// over an empty table is null and counts as 0, so the first code is 1. Nothing is reserved: the
// code stays free for the caller because post() already holds the write lock.
std::int64_t TaxPosting::nextCode(const QStringList& tables) const {
    std::int64_t highest = 0;
    for (const QString& table : tables) {
        auto s = sql::prepare(m_db, QStringLiteral("SELECT MAX(PostingCode) FROM ") + table);
        if (s->step()) highest = std::max(highest, sql::intOr0(*s, 0));
    }
    return highest + 1;
}

PostingCounts TaxPosting::post(const std::vector<PostingItem>& items, const QString& comment) {
    m_counts = {};
    m_rateSets.clear();
    m_postedMeanwhile.clear();
    m_deletedMeanwhile.clear();
    // The lock is taken before the first item is looked at, so what the checks below find about a
    // set cannot be changed by another program before the commit.
    db::Transaction transaction(m_db, db::Transaction::Mode::Immediate);
    for (const PostingItem& item : items) {
        if (item.isStateSet())
            postStateSet(item, comment);
        else
            postIftaSet(item.id, comment);
    }
    // Runs after the loop because the IFTA sets only collect their rate sets. A rate set used by
    // several of them is copied once per post.
    postRateSets();
    transaction.commit();
    // The counts describe committed work only when this line is reached. After an exception
    // m_counts may hold numbers from items whose moves were not committed.
    return m_counts;
}

void TaxPosting::postIftaSet(std::int32_t id, const QString& comment) {
    data::TzynDataModule& module = data::zynDataModule();
    // One code serves both the tax history and the tractor history of this set, so it must be
    // above the highest in either table. If the set turns out to be posted or deleted already, the
    // code is simply not used.
    const std::int64_t code = nextCode({tables::TaxHistory.sql(), tables::TruckHistory.sql()});
    // The update both marks the set and tests it: it changes no row when the set is already posted
    // or its id row is gone. iftaSetNow then tells the two cases apart.
    if (sql::exec(m_db, QStringLiteral("UPDATE %1 SET Posted = 1 WHERE TaxCalculationID = ? AND "
                                       "(Posted IS NULL OR Posted <> 1)")
                            .arg(tables::TaxId.sql()),
                  {db::Value(id)}) == 0) {
        // Another post (another program on the same data set) may have posted
        // the set since the list was read: it is not posted twice.
        // Another program may have posted or deleted it since the list was read.
        const SetNow now = iftaSetNow(m_db, id);
        // An unposted set contradicts the update that has just found no row to change, so the
        // whole post is given up instead of skipping the set.
        if (now == SetNow::Unposted)
            throw eDBTaxPostError(QStringLiteral("Unable to position to the tax id record with id ") + QString::number(id));
        (now == SetNow::Posted ? m_postedMeanwhile : m_deletedMeanwhile).push_back(PostingItem{id, QString()});
        // Skips the tractor set and the rate sets as well; the remaining items are still posted.
        return;
    }

    const db::Values ofSet{db::Value(id)};
    auto count = sql::prepare(
        m_db, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE TaxCalculationID = ?").arg(tables::TaxCalculation.sql()),
        ofSet);
    const bool hasLines = count->step() && count->column(0).toInt() > 0;
    count.reset();
    // A set without lines gets a message and no tax history row, but it stays marked as posted,
    // and its rate sets and tractor set are still handled below.
    if (!hasLines) {
        ui::showError(NoTaxCalcEntriesText + QString::number(id) + ContinuingText);
    } else {
        try {
            // Copies the set's id row as the heading of its history lines. The values are bound in
            // the order of the question marks: code and comment in the SELECT list, then the id in
            // the WHERE clause.
            sql::exec(m_db,
                      QStringLiteral("INSERT INTO %1 (PostingCode, TaxCalculationID, CalculationDate, "
                                     "TaxPeriodNumber, TaxYear, StartDate, EndDate, IFTATotalMiles, IFTATotalGallons, "
                                     "CalculationType, FleetMPG, PeriodType, PostingComment) SELECT ?, "
                                     "TaxCalculationID, CalculationDate, TaxPeriodNumber, TaxYear, StartDate, EndDate, "
                                     "IFTATotalMiles, IFTATotalGallons, CalculationType, FleetMPG, PeriodType, ? "
                                     "FROM %2 WHERE TaxCalculationID = ?")
                          .arg(tables::TaxHistory.sql(), tables::TaxId.sql()),
                      {db::Value(code), db::Value(comment), db::Value(id)});
        } catch (const db::DbError& error) {
            // Puts a heading above the database's own message. Only this insert is wrapped; a
            // database error from the other statements passes on as it is.
            throw eDBTaxPostError(QStringLiteral("Error posting to taxhistorytable") + QStringLiteral("\r\n") +
                                  error.message());
        }
        // Adds to the count because a post can hold several sets. StateId and SeqNo set the order
        // in which the history lines get their keys.
        m_counts.taxDetails +=
            moveRows(m_db, tables::TaxCalculation.sql(), QStringLiteral("TaxCalculationID = ?"), ofSet,
                     QStringLiteral("StateId, SeqNo"), tables::TaxHistoryDetail.sql(),
                     module.TaxHistoryDetailTable, TaxLineColumns, code);
    }
    // The rate sets the set's own rates came from.
    auto sets = sql::prepare(m_db,
                             QStringLiteral("SELECT DISTINCT TaxRateSetNo FROM %1 WHERE TaxCalculationID = ? "
                                            "AND RateType = 'S' ORDER BY TaxRateSetNo")
                                 .arg(tables::TaxIdTaxRateSet.sql()),
                             ofSet);
    while (sets->step()) {
        const std::int64_t set = sql::intOr0(*sets, 0);
        // Keeps each rate set once, in the order first met, across all IFTA sets of this post.
        if (std::find(m_rateSets.begin(), m_rateSets.end(), set) == m_rateSets.end()) m_rateSets.push_back(set);
    }
    postTractorSet(id, code, comment);
}

// Posts the tractor part of an IFTA set under the code the caller chose, which links both history
// headings. It relies on the caller having marked the IFTA set first, and it does not check
// whether the tractor set was already posted.
void TaxPosting::postTractorSet(std::int32_t taxCalculationId, std::int64_t postingCode, const QString& comment) {
    data::TzynDataModule& module = data::zynDataModule();
    auto find = sql::prepare(m_db,
                             QStringLiteral("SELECT TruckCalculationID FROM %1 WHERE TaxCalculationID = ? "
                                            "ORDER BY %2 LIMIT 1")
                                 .arg(tables::TruckCalcId.sql(), db::rowKey()),
                             {db::Value(taxCalculationId)});
    if (!find->step()) return;  // a calculation of the states only has no tractor set
    const std::int64_t tractorSet = sql::intOr0(*find, 0);
    // The found row has been read; the statement is ended before the same table is updated.
    find.reset();
    sql::exec(m_db, QStringLiteral("UPDATE %1 SET Posted = 1 WHERE TruckCalculationID = ? AND "
                                   "TaxCalculationID = ?")
                        .arg(tables::TruckCalcId.sql()),
              {db::Value(tractorSet), db::Value(taxCalculationId)});

    const db::Values ofSet{db::Value(tractorSet)};
    auto count = sql::prepare(
        m_db, QStringLiteral("SELECT COUNT(*) FROM %1 WHERE TruckCalculationID = ?").arg(tables::TruckCalculation.sql()),
        ofSet);
    const bool hasLines = count->step() && count->column(0).toInt() > 0;
    count.reset();
    // The tractor set is already marked as posted here, so an empty one gets a message but no
    // heading in the history.
    if (!hasLines) {
        ui::showError(NoTractorEntriesText + QString::number(tractorSet) + ContinuingText);
        return;
    }
    // Both ids are in the condition, so the heading is copied only from the row that ties this
    // tractor set to this IFTA set.
    sql::exec(m_db,
              QStringLiteral("INSERT INTO %1 (PostingCode, TruckCalculationID, CalculationDate, "
                             "TaxPeriodNumber, TaxYear, StartDate, EndDate, CalculationType, CalculationState, "
                             "PeriodType, TaxCalculationID, PostingComment) SELECT ?, TruckCalculationID, "
                             "CalculationDate, TaxPeriodNumber, TaxYear, StartDate, EndDate, CalculationType, "
                             "CalculationState, PeriodType, TaxCalculationID, ? FROM %2 "
                             "WHERE TruckCalculationID = ? AND TaxCalculationID = ?")
                  .arg(tables::TruckHistory.sql(), tables::TruckCalcId.sql()),
              {db::Value(postingCode), db::Value(comment), db::Value(tractorSet), db::Value(taxCalculationId)});
    // The lines are chosen by the tractor set's id alone. Their TaxCalculationID is among the
    // copied columns, so each history line still names its IFTA set.
    m_counts.tractorDetails += moveRows(m_db, tables::TruckCalculation.sql(), QStringLiteral("TruckCalculationID = ?"),
                                        ofSet, QStringLiteral("TruckKey, StateId, SeqNo"),
                                        tables::TruckHistoryDetail.sql(), module.TruckHistoryDetailTable,
                                        TractorLineColumns, postingCode);
}

// Unlike the IFTA path, this asks for the set's state first and marks it afterwards. Every
// statement on the set uses both id and state, since sets of different states can share an id.
void TaxPosting::postStateSet(const PostingItem& item, const QString& comment) {
    data::TzynDataModule& module = data::zynDataModule();
    // The lines of this set only: the set's key is its id and its state.
    const db::Values ofSet{db::Value(item.id), db::Value(item.state)};
    // Another program may have posted or deleted it since the list was read.
    if (const SetNow now = stateSetNow(m_db, item.id, item.state); now != SetNow::Unposted) {
        (now == SetNow::Posted ? m_postedMeanwhile : m_deletedMeanwhile).push_back(item);
        return;
    }
    auto count = sql::prepare(m_db,
                              QStringLiteral("SELECT COUNT(*) FROM %1 WHERE TaxCalculationID = ? AND StateId = ?")
                                  .arg(tables::StateCalculation.sql()),
                              ofSet);
    const bool hasLines = count->step() && count->column(0).toInt() > 0;
    count.reset();
    // Only informs the clerk. The set is still marked as posted below, which takes it off the list
    // of unposted lines, and the method then ends without writing history.
    if (!hasLines) ui::showError(NoStateEntriesText + QString::number(item.id) + ContinuingText);
    // The flag needs no test here, as the set was found unposted under the same write lock. No
    // changed row therefore means that the id row could not be reached, and the exception stops
    // the whole post.
    if (sql::exec(m_db,
                  QStringLiteral("UPDATE %1 SET Posted = 1 WHERE TaxCalculationID = ? AND StateId = ?")
                      .arg(tables::StateCalcId.sql()),
                  ofSet) == 0)
        throw eDBTaxPostError(QStringLiteral("Unable to position to the state tax calc id record with id ") +
                              QString::number(item.id));
    if (!hasLines) return;
    // State sets have a number series of their own, drawn from the state history alone, so a state
    // posting and an IFTA posting can carry the same code. It is asked for only once there are
    // lines to move.
    const std::int64_t code = nextCode({tables::StateCalcHistory.sql()});
    sql::exec(m_db,
              QStringLiteral("INSERT INTO %1 (PostingCode, TaxCalculationID, StateId, CalculationDate, "
                             "TaxPeriodNumber, TaxYear, IntervalType, PostingComment) SELECT ?, TaxCalculationID, "
                             "StateId, CalculationDate, TaxPeriodNumber, TaxYear, IntervalType, ? FROM %2 "
                             "WHERE TaxCalculationID = ? AND StateId = ?")
                  .arg(tables::StateCalcHistory.sql(), tables::StateCalcId.sql()),
              {db::Value(code), db::Value(comment), db::Value(item.id), db::Value(item.state)});
    // The heading was written just above with the same code, which is what joins these lines to
    // it.
    m_counts.stateDetails += moveRows(m_db, tables::StateCalculation.sql(),
                                      QStringLiteral("TaxCalculationID = ? AND StateId = ?"), ofSet,
                                      QStringLiteral("ItemKey"), tables::StateCalcHistoryDetail.sql(),
                                      module.StateCalcHistoryDetailTable, StateLineColumns, code);
}

// Copies the rates themselves, not just their set numbers, so the history holds the rates the
// posted sets were calculated with. No posting code is passed, and the final false leaves the rows
// in the current rate table for further calculations. The copied rows are not part of the counts
// post() returns.
void TaxPosting::postRateSets() {
    data::TzynDataModule& module = data::zynDataModule();
    for (const std::int64_t set : m_rateSets)
        moveRows(m_db, tables::StateTaxRate.sql(), QStringLiteral("TaxRateSetNo = ?"), {db::Value(set)},
                 QStringLiteral("StateId, TaxYear, TaxQuarter, EffectiveDate"), tables::StateTaxRateHistory.sql(),
                 module.StateTaxRateHistoryTable, RateColumns, std::nullopt, false);
}

}  // namespace ledgrix::tax
