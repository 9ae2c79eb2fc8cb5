// The texts of rows a walk reads ahead: whichever fields are read, in
// whatever order, and whether or not the row is edited afterwards, each reads
// back as stored.
#include "platform/db/dataset.h"
#include "support/db_fixture.h"
#include "support/unguarded_writes.h"
#include "db_test_util.h"

#include <gtest/gtest.h>

using namespace ledgrix;
using namespace ledgrix::db;
using namespace ledgrix::test;

namespace {

constexpr int Rows = 400;

// Row k's texts: blanks, accents, characters beyond the BMP and a long memo.
QString tripId(int k) { return QStringLiteral("T%1").arg(k, 4, 10, QLatin1Char('0')); }
QString driver(int k) {
    static const QString names[] = {QString(), QStringLiteral("Zoë Ångström"), QStringLiteral("Łukasz 日本"),
                                    QStringLiteral("A"), QStringLiteral("Ren\U0001F69A")};
    return names[k % 5];
}
QString notes(int k) {
    if (k % 3 == 0) return QString();
    return QStringLiteral("Note %1 ").arg(k).repeated(k % 7 + 1).left(240);
}

class TableWalkTextTest : public TripTableTest {
protected:
    // Keys in a scrambled order, so that no order of the walks is the rowid's.
    std::vector<Values> trips() const override {
        std::vector<Values> rows;
        for (int i = 1; i <= Rows; ++i) {
            const int k = (i * 157) % Rows + 1;
            rows.push_back({k, tripId(k), Date::fromYmd(2024, 1, 1).addDays(k % 40), Fixed::fromInt(k), driver(k),
                            k % 2 == 0, Fixed::fromInt(k * 3), notes(k)});
        }
        return rows;
    }

    // Checks the current row's texts, reading `which` of them in that order.
    static void expectTexts(Table& t, const QStringList& which) {
        const int k = static_cast<int>(t.field(QStringLiteral("TripKey")).asInt());
        for (const QString& name : which) {
            const QString expected = name == QLatin1String("TripId") ? tripId(k)
                                     : name == QLatin1String("Driver") ? driver(k)
                                                                       : notes(k);
            EXPECT_EQ(expected, t.field(name).asString()) << name.toStdString() << " of row " << k;
            EXPECT_EQ(expected.isEmpty(), t.field(name).isNull()) << name.toStdString() << " of row " << k;
        }
    }
};

}  // namespace

TEST_F(TableWalkTextTest, EveryTextReadsBackAsStoredInEveryOrderAndDirection) {
    const struct {
        const char* index;
        bool backwards;
    } cases[] = {{"", false}, {"idxTripId", false}, {"idxDriver", false}, {"idxDateDescending", false},
                 {"", true},  {"idxTripId", true}};
    // Some rows read no text, some one, some all in a different order.
    const QStringList reads[] = {{},
                                 {QStringLiteral("Notes")},
                                 {QStringLiteral("Driver"), QStringLiteral("TripId"), QStringLiteral("Notes")},
                                 {QStringLiteral("TripId"), QStringLiteral("TripId")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.index) + (c.backwards ? " backwards" : " forwards"));
        Table t(QStringLiteral("Trips"), QStringLiteral("zynTrip.db"), dataSetAlias());
        t.setIndexName(QString::fromLatin1(c.index));
        t.open();
        int seen = 0;
        if (c.backwards) t.last();
        while (c.backwards ? !t.bof() : !t.eof()) {
            expectTexts(t, reads[seen % 4]);
            ++seen;
            c.backwards ? t.prior() : t.next();
        }
        EXPECT_EQ(Rows, seen);
    }
}

TEST_F(TableWalkTextTest, EditingARowWhoseTextsWereNotReadKeepsThem) {
    Table t(QStringLiteral("Trips"), QStringLiteral("zynTrip.db"), dataSetAlias());
    t.setIndexName(QStringLiteral("idxTripId"));
    t.open();
    // Far enough into the walk to be read ahead; only numbers are read on the way.
    for (int i = 0; i < 300; ++i) {
        ASSERT_FALSE(t.eof());
        EXPECT_GT(t.field(QStringLiteral("Miles")).asFixed(), Fixed());
        t.next();
    }
    const std::int64_t k = t.field(QStringLiteral("TripKey")).asInt();
    t.edit();
    EXPECT_EQ(tripId(static_cast<int>(k)), t.field(QStringLiteral("TripId")).asString());
    t.field(QStringLiteral("Miles")).setValue(Fixed::fromInt(1));
    t.post();
    expectTexts(t, {QStringLiteral("TripId"), QStringLiteral("Driver"), QStringLiteral("Notes")});

    Table other(QStringLiteral("Other"), QStringLiteral("zynTrip.db"), dataSetAlias());
    other.open();
    ASSERT_TRUE(other.findKey({k}));
    expectTexts(other, {QStringLiteral("TripId"), QStringLiteral("Driver"), QStringLiteral("Notes")});
    EXPECT_EQ(Fixed::fromInt(1), other.field(QStringLiteral("Miles")).asFixed());
}

TEST_F(TableWalkTextTest, AnotherWriterSeesTheRowTheWalkLeftUnread) {
    // The walk's current row, its texts unread, is rewritten elsewhere: the
    // walk shows the new texts, not the ones it read ahead.
    Table t(QStringLiteral("Trips"), QStringLiteral("zynTrip.db"), dataSetAlias());
    t.open();
    for (int i = 0; i < 200; ++i) t.next();
    const std::int64_t k = t.field(QStringLiteral("TripKey")).asInt();
    Table other(QStringLiteral("Other"), QStringLiteral("zynTrip.db"), dataSetAlias());
    other.open();
    ASSERT_TRUE(other.findKey({k}));
    other.edit();
    other.field(QStringLiteral("Driver")).setValue(QStringLiteral("Ölmez"));
    other.field(QStringLiteral("Notes")).clear();
    other.post();
    EXPECT_EQ(QStringLiteral("Ölmez"), t.field(QStringLiteral("Driver")).asString());
    EXPECT_TRUE(t.field(QStringLiteral("Notes")).isNull());
    EXPECT_EQ(tripId(static_cast<int>(k)), t.field(QStringLiteral("TripId")).asString());
    t.next();
    expectTexts(t, {QStringLiteral("Notes"), QStringLiteral("TripId"), QStringLiteral("Driver")});
}

TEST_F(TableWalkTextTest, TextsWrittenByOtherProgramsReadAsARowReadAloneReadsThem) {
    // Bytes that are not clean UTF-8 (a byte-order mark, a cut sequence, a
    // stray continuation byte) in some rows, as another program may leave them.
    Query q(QStringLiteral("Raw"), dataSetAlias());
    q.setSql(QStringLiteral("UPDATE zynTrip SET Driver = CAST(CASE (TripKey / 10) % 4 WHEN 0 THEN X'EFBBBF41' "
                            "WHEN 1 THEN X'41C3' WHEN 2 THEN X'80C3A9' ELSE X'F09F9A9A' END AS TEXT) "
                            "WHERE TripKey % 10 = 0"));
    ledgrix::test::fixtureWrite([&] { return q.execSql(); });
    Table t(QStringLiteral("Trips"), QStringLiteral("zynTrip.db"), dataSetAlias());
    t.setIndexName(QStringLiteral("idxTripId"));
    t.open();
    Table alone(QStringLiteral("Alone"), QStringLiteral("zynTrip.db"), dataSetAlias());
    alone.open();
    int seen = 0;
    for (; !t.eof(); t.next(), ++seen) {
        const std::int64_t k = t.field(QStringLiteral("TripKey")).asInt();
        ASSERT_TRUE(alone.findKey({k}));
        EXPECT_EQ(alone.field(QStringLiteral("Driver")).asString(), t.field(QStringLiteral("Driver")).asString())
            << "row " << k;
    }
    EXPECT_EQ(Rows, seen);
}
