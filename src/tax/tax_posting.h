#pragma once
// Posting of finished calculation sets to the history tables.
//
// One post is one transaction: every ticked IFTA set (its header and lines,
// its tractor set, the rate records it used) and every ticked state set is
// copied to history, marked posted and its lines deleted from the working
// tables, or, when any step fails, nothing at all changes (history, marks,
// working lines and the key counters are as before). A set's lines are
// deleted only after their copies are stored, and only the rows copied.
//
// Posting codes: an IFTA set and its tractor set share one code, the highest
// code of taxHistory.db and truckhistory.db plus one; a state set's header and
// lines share a code of their own, the highest code of statecalchistory.db
// plus one. A set without lines is marked posted, writes no history header and
// so takes no code.

#include "platform/core/date.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

namespace ledgrix::db {
class Database;
class Value;
}

namespace ledgrix::tax {

// A post that cannot go on; the whole post has been rolled back.
class eDBTaxPostError : public std::runtime_error {
public:
    explicit eDBTaxPostError(const QString& message)
        : std::runtime_error(message.toStdString()), m_message(message) {}
    const QString& message() const { return m_message; }

private:
    QString m_message;
};

// One set the user may tick: an IFTA set (state empty) or a state set.
struct PostingItem {
    std::int32_t id = 0;
    QString state;  // two-letter code of a state set; empty for an IFTA set
    bool isStateSet() const { return !state.isEmpty(); }
    friend bool operator==(const PostingItem&, const PostingItem&) = default;
};

// One line of the list of unposted sets, with the set it names.
struct UnpostedLine {
    QString text;
    PostingItem item;
};

// What a post copied.
struct PostingCounts {
    std::int64_t taxDetails = 0;
    std::int64_t tractorDetails = 0;
    std::int64_t stateDetails = 0;
    friend bool operator==(const PostingCounts&, const PostingCounts&) = default;
};

// Line texts of the list; each ends in "^" and the set's id, which the post
// reads back (parseLine).
QString iftaLineText(std::int32_t id, const QString& periodType, std::int64_t periodNumber, std::int64_t taxYear,
                     ledgrix::Date start, ledgrix::Date end);
QString stateLineText(std::int32_t id, const QString& intervalType, std::int64_t periodNumber, std::int64_t taxYear,
                      const QString& stateId);
// The columns of a line in characters, as the patterns lay them out: ID, For
// (the period), Year, Start Date, End Date and State, each value right-aligned
// at its column's end.
inline constexpr int LineColumnWidths[] = {4, 5, 5, 11, 11, 4};
// What the clerk reads of a line: its columns, without the caret and the set
// it names again.
QString shownLineText(const QString& line);
// The set a line names: the id after the caret (up to " state=" on a state
// line) and the two characters after "state="; nullopt when no id can be read.
std::optional<PostingItem> parseLine(const QString& line);

// The messages of a post (texts of the system).
extern const QString NoTaxCalcEntriesText;    // "There are no tax calculation entries associated with calculation set "
extern const QString NoTractorEntriesText;    // "There are no tractor (tax) calculation entries ..."
extern const QString NoStateEntriesText;      // "There are no state calculation entries associated with calculation set "
extern const QString ContinuingText;          // " continuing with next set..."

class TaxPosting {
public:
    explicit TaxPosting(db::Database& db);

    // Whether taxid.db holds any row (posted or not).
    bool anyTaxIdRows() const;
    // The unposted IFTA sets (Posted false; an empty mark is not listed) by id
    // and calculation date, then the state sets whose Posted is not true, by
    // state, id and date.
    std::vector<UnpostedLine> unpostedLines() const;

    // Posts the sets in the order given, in one transaction, with `comment`
    // as the posting comment of every history header. A set without lines
    // shows its error box and the post goes on; a set that another post has
    // posted since the list was read is left as it is (postedMeanwhile), and
    // one another program deleted since is passed over (deletedMeanwhile).
    // Throws eDBTaxPostError (the copy came out incomplete) or db::DbError;
    // then nothing has changed.
    PostingCounts post(const std::vector<PostingItem>& items, const QString& comment);
    // The sets of the last post that another post had posted since the list
    // was read: not posted again.
    const std::vector<PostingItem>& postedMeanwhile() const { return m_postedMeanwhile; }
    // The sets of the last post that another program had deleted since the
    // list was read.
    const std::vector<PostingItem>& deletedMeanwhile() const { return m_deletedMeanwhile; }

private:
    void postIftaSet(std::int32_t id, const QString& comment);
    void postTractorSet(std::int32_t taxCalculationId, std::int64_t postingCode, const QString& comment);
    void postStateSet(const PostingItem& item, const QString& comment);
    void postRateSets();
    std::int64_t nextCode(const QStringList& tables) const;

    db::Database& m_db;
    PostingCounts m_counts;
    std::vector<std::int64_t> m_rateSets;  // in the order first met, each once
    std::vector<PostingItem> m_postedMeanwhile;
    std::vector<PostingItem> m_deletedMeanwhile;
};

}  // namespace ledgrix::tax
