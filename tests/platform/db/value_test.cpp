/*
 * Pins down when a Value counts as blank and how it converts to other kinds. A default value, an
 * empty date and an empty text are all null, while zero and false are data. Converting a null
 * yields the zero or empty result of the kind asked for; text that cannot be read as that kind
 * throws std::invalid_argument.
 */
#include "platform/db/value.h"

#include <gtest/gtest.h>
#include <stdexcept>

using namespace ledgrix;
using ledgrix::db::Value;

TEST(Value, NullIsDistinctFromZeroFalseAndTheEmptyDate) {
    EXPECT_TRUE(Value().isNull());
    EXPECT_FALSE(Value(0).isNull());
    EXPECT_FALSE(Value(false).isNull());
    EXPECT_FALSE(Value(Fixed()).isNull());
    EXPECT_TRUE(Value(Date()).isNull());
    EXPECT_TRUE(Value(QString()).isNull());
    EXPECT_TRUE(Value("").isNull());  // an empty text is blank
    EXPECT_NE(Value(), Value(0));
    EXPECT_EQ(Value(), Value(""));
    EXPECT_NE(Value(1), Value(Fixed::fromInt(1)));  // same value, other kind
    // Reading a null does not throw, so a caller has to ask isNull() to tell a blank from a stored
    // 0.
    EXPECT_EQ(0, Value().toInt());
    EXPECT_EQ(QString(), Value().toString());
    EXPECT_EQ(Date(), Value().toDate());
}

TEST(Value, Conversions) {
    EXPECT_EQ(12, Value("12").toInt());
    EXPECT_EQ(2, Value(*Fixed::parse("2.5")).toInt());  // whole number, halves to even
    EXPECT_EQ(4, Value(*Fixed::parse("3.5")).toInt());
    EXPECT_EQ(*Fixed::parse("1234.5"), Value("1,234.50").toFixed());
    EXPECT_EQ(Fixed::fromInt(7), Value(7).toFixed());
    EXPECT_EQ(QStringLiteral("12.5"), Value(*Fixed::parse("12.50")).toString());
    EXPECT_EQ(QStringLiteral("-3"), Value(Fixed::fromInt(-3)).toString());
    EXPECT_EQ(QStringLiteral("2024-01-31"), Value(Date::fromYmd(2024, 1, 31)).toString());
    EXPECT_EQ(QStringLiteral("True"), Value(true).toString());
    EXPECT_EQ(Date::fromYmd(2024, 1, 31), Value("01/31/2024").toDate());
    EXPECT_EQ(Date::fromYmd(2024, 1, 31), Value("2024-01-31").toDate());
    EXPECT_TRUE(Value("T").toBool());
    EXPECT_FALSE(Value("N").toBool());
    const DateTime dt{Date::fromYmd(2024, 1, 31), TimeOfDay{61}};
    EXPECT_EQ(dt, Value(dt).toDateTime());
    // The time part is dropped: 61 seconds into January 31 still gives January 31.
    EXPECT_EQ(Date::fromYmd(2024, 1, 31), Value(dt).toDate());
    EXPECT_EQ(61, Value(TimeOfDay{61}).toTime().seconds);
    EXPECT_THROW(Value("abc").toInt(), std::invalid_argument);
    EXPECT_THROW(Value("abc").toFixed(), std::invalid_argument);
    // Month 13 and day 45 are refused, not carried over into a later date.
    EXPECT_THROW(Value("13/45/2024").toDate(), std::invalid_argument);
    EXPECT_THROW(Value("maybe").toBool(), std::invalid_argument);
}
