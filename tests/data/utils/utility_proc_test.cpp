/*
 * Covers a set of general helpers: rounding and number masks, delimited lists, code decoders, key
 * filters, hints, file writes and the loading of preferences. Most are static and are checked
 * value by value; the state filter and the hint handler need an object, because they work with a
 * list or a status target set on it beforehand. File tests stay inside a temporary directory and
 * fix the shared clock where a file name or log line depends on the time. Preference tests create
 * a small company table, open it and load its row into a GlobalPreferences, so the columns present
 * matter as much as the values.
 */
#include "data/utility_proc.h"

#include "platform/db/database.h"
#include "platform/db/dataset.h"
#include "platform/ui/app_services.h"
#include "support/db_fixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <string>
#include <unistd.h>

using ledgrix::Fixed;
using ledgrix::data::GlobalPreferences;
using ledgrix::data::TUtilityProcForm;
using ledgrix::test::dataSetAlias;

namespace {

// value() throws when the text does not parse, so a mistyped amount in a test stops it instead of
// passing as some other number.
Fixed fx(const char* text) { return Fixed::parse(text).value(); }

std::string s(const QString& text) { return text.toStdString(); }

// ---- rounding and signs

struct RoundCase {
    const char* amount;
    const char* expected;
};

class RoundItRight : public ::testing::TestWithParam<RoundCase> {};

TEST_P(RoundItRight, RoundsHalfAwayFromZeroToCents)
{
    EXPECT_EQ(TUtilityProcForm::RoundItRight(fx(GetParam().amount)), fx(GetParam().expected))
        << GetParam().amount;
}

// An exact half cent moves away from zero on both sides: 1.2350 gives 1.24 and -1.2350 gives
// -1.24. Anything less moves toward zero, so -0.0049 becomes a plain 0. 17.505 has no exact binary
// form and would be at risk if the rounding went through a double; 99.995 checks the carry into
// the whole part.
INSTANTIATE_TEST_SUITE_P(Cases, RoundItRight,
                         ::testing::Values(RoundCase{"1.2350", "1.24"}, RoundCase{"1.2349", "1.23"},
                                           RoundCase{"1.2399", "1.24"}, RoundCase{"-1.2350", "-1.24"},
                                           RoundCase{"-1.2349", "-1.23"}, RoundCase{"0.0050", "0.01"},
                                           RoundCase{"-2.0050", "-2.01"}, RoundCase{"2.0049", "2.00"},
                                           RoundCase{"17.504", "17.50"}, RoundCase{"17.505", "17.51"},
                                           RoundCase{"-0.0049", "0"}, RoundCase{"99.995", "100.00"},
                                           RoundCase{"12", "12"}));

// Zero counts as positive, so the result can be used as a factor without wiping out an amount. The
// sign is taken before any rounding to cents: -0.0001 still gives -1.
TEST(UtilityProc, SignOfZeroIsOne)
{
    EXPECT_EQ(TUtilityProcForm::Sign(fx("0")), fx("1"));
    EXPECT_EQ(TUtilityProcForm::Sign(fx("0.0001")), fx("1"));
    EXPECT_EQ(TUtilityProcForm::Sign(fx("-0.0001")), fx("-1"));
}

TEST(UtilityProc, ParenAroundWrapsNegativesAndPadsOthers)
{
    const QString mask = QStringLiteral("#,##0.00");
    EXPECT_EQ(s(TUtilityProcForm::ParenAround(mask, fx("-1234.5"))), "(1,234.50)");
    // Values that are not negative get a space on each side in place of the parentheses, which
    // keeps the digits of a right-aligned column in line.
    EXPECT_EQ(s(TUtilityProcForm::ParenAround(mask, fx("0"))), " 0.00 ");
    EXPECT_EQ(s(TUtilityProcForm::ParenAround(QStringLiteral("#,##0.00;;0.00"), fx("12.5"))), " 12.50 ");
    EXPECT_EQ(s(TUtilityProcForm::ParenAround(QStringLiteral("#,##0.00;;0.00"), fx("-12.5"))), "(12.50)");
    // The double overload rounds a half away from zero as well: 0.125 becomes 0.13 inside the
    // parentheses.
    EXPECT_EQ(s(TUtilityProcForm::ParenAround(QStringLiteral("#,##0.00;;0.00"), -0.125)), "(0.13)");
    // The third part of a mask, after the second semicolon, formats zero. Here it is one space,
    // which with the two padding spaces makes three.
    EXPECT_EQ(s(TUtilityProcForm::ParenAround(QStringLiteral("#######;; "), fx("0"))), "   ");
}

TEST(UtilityProc, MinusAfterTrailsTheSign)
{
    const QString mask = QStringLiteral("#,##0.00");
    EXPECT_EQ(s(TUtilityProcForm::MinusAfter(mask, fx("-1234.5"))), "1,234.50-");
    // A value without a minus ends in a space, so its digits line up with those of a negative one.
    EXPECT_EQ(s(TUtilityProcForm::MinusAfter(mask, fx("7"))), "7.00 ");
}

// ---- lists and padding

TEST(UtilityProc, ListsCountEmptyItems)
{
    const QChar comma(u',');
    // An empty text has no items; any other text has one more item than it has separators, so "a,"
    // counts as two.
    EXPECT_EQ(TUtilityProcForm::ListLen(QString(), comma), 0);
    EXPECT_EQ(TUtilityProcForm::ListLen(QStringLiteral("a,,b"), comma), 3);
    EXPECT_EQ(TUtilityProcForm::ListLen(QStringLiteral("abc"), comma), 1);
    EXPECT_EQ(TUtilityProcForm::ListLen(QStringLiteral("a,"), comma), 2);

    const QString list = QStringLiteral("a,,b");
    EXPECT_EQ(s(TUtilityProcForm::ListGetAt(list, 1, comma)), "a");
    // Positions start at 1. The empty second item and positions outside the list both give empty
    // text, so only ListLen can tell them apart.
    EXPECT_EQ(s(TUtilityProcForm::ListGetAt(list, 2, comma)), "");
    EXPECT_EQ(s(TUtilityProcForm::ListGetAt(list, 3, comma)), "b");
    EXPECT_EQ(s(TUtilityProcForm::ListGetAt(list, 4, comma)), "");
    EXPECT_EQ(s(TUtilityProcForm::ListGetAt(list, 0, comma)), "");
    EXPECT_EQ(s(TUtilityProcForm::ListGetAt(list, -1, comma)), "");
    EXPECT_EQ(s(TUtilityProcForm::ListGetAt(QStringLiteral("abc"), 1, comma)), "abc");
    EXPECT_EQ(s(TUtilityProcForm::ListGetAt(QStringLiteral("12/7/30"), 3, QChar(u'/'))), "30");
    EXPECT_EQ(s(TUtilityProcForm::ListGetAt(QString(), 1, comma)), "");

    // No separator is written in front of the first item, so a list can be built up from empty
    // text in a loop.
    EXPECT_EQ(s(TUtilityProcForm::ListAppend(QString(), QStringLiteral("x"), comma)), "x");
    EXPECT_EQ(s(TUtilityProcForm::ListAppend(QStringLiteral("a"), QStringLiteral("x"), comma)), "a,x");
}

TEST(UtilityProc, PaddingToWidth)
{
    // A null pad character stands for a space. Text already longer than the width comes back whole
    // and is not cut, as "1234" shows for width 3.
    EXPECT_EQ(s(TUtilityProcForm::LPad(QStringLiteral("7"), 3, QChar())), "  7");
    EXPECT_EQ(s(TUtilityProcForm::LPad(QStringLiteral("7"), 3, QChar(u'0'))), "007");
    EXPECT_EQ(s(TUtilityProcForm::LPad(QStringLiteral("1234"), 3, QChar(u'0'))), "1234");
    EXPECT_EQ(s(TUtilityProcForm::RPad(QStringLiteral("ab"), 4, QChar(u'.'))), "ab..");
    EXPECT_EQ(s(TUtilityProcForm::RPad(QStringLiteral("ab"), 4, QChar())), "ab  ");
    EXPECT_EQ(s(TUtilityProcForm::RPad(QStringLiteral("abcd"), 2, QChar(u'.'))), "abcd");
}

// Text made only of spaces counts as blank and gives way to the default, but text that is kept
// retains its outer spaces.
TEST(UtilityProc, NvlKeepsUntrimmedText)
{
    EXPECT_EQ(s(TUtilityProcForm::NVL(QStringLiteral(" x "), QStringLiteral("d"))), " x ");
    EXPECT_EQ(s(TUtilityProcForm::NVL(QStringLiteral("   "), QStringLiteral("d"))), "d");
    EXPECT_EQ(s(TUtilityProcForm::NVL(QString(), QStringLiteral("d"))), "d");
}

TEST(UtilityProc, LabelsAndProperCase)
{
    EXPECT_EQ(s(TUtilityProcForm::AppropriateLabel(1)), "st");
    EXPECT_EQ(s(TUtilityProcForm::AppropriateLabel(2)), "nd");
    EXPECT_EQ(s(TUtilityProcForm::AppropriateLabel(3)), "rd");
    EXPECT_EQ(s(TUtilityProcForm::AppropriateLabel(4)), "th");
    // Suffixes exist for 1 to 4 only; 5 gives empty text and not "th".
    EXPECT_EQ(s(TUtilityProcForm::AppropriateLabel(5)), "");
    EXPECT_EQ(s(TUtilityProcForm::AppropriateLabel(0)), "");

    EXPECT_EQ(s(TUtilityProcForm::ProperCase(QStringLiteral("idaho tax commission"))), "Idaho Tax Commission");
    // Only the first letter of each word is raised and the rest stays as typed, so the inner
    // capital of "mcDonald" survives. Words are split at spaces alone, which leaves the "c" of
    // "b-c" small, and double spaces are kept.
    EXPECT_EQ(s(TUtilityProcForm::ProperCase(QStringLiteral("mcDonald"))), "McDonald");
    EXPECT_EQ(s(TUtilityProcForm::ProperCase(QStringLiteral("a  b-c"))), "A  B-c");
    EXPECT_EQ(s(TUtilityProcForm::ProperCase(QString())), "");
}

// Supplies node states from a plain list, so that the counting can be tested without a real tree
// widget.
class FakeTree : public ledgrix::data::CheckTreeNodes {
public:
    explicit FakeTree(QList<Qt::CheckState> states) : m_states(std::move(states)) {}
    int nodeCount() const override { return static_cast<int>(m_states.size()); }
    Qt::CheckState nodeState(int i) const override { return m_states[i]; }

private:
    QList<Qt::CheckState> m_states;
};

// Of the four states two are fully checked; the partially checked node must not count. The
// overload that takes the bare list has to agree with the one that walks a tree.
TEST(UtilityProc, CheckTreeCountsOnlyFullyChecked)
{
    const QList<Qt::CheckState> states{Qt::Checked, Qt::PartiallyChecked, Qt::Unchecked, Qt::Checked};
    EXPECT_EQ(TUtilityProcForm::CheckTreeSelCount(FakeTree(states)), 2);
    EXPECT_EQ(TUtilityProcForm::CheckTreeSelCount(states), 2);
    EXPECT_EQ(TUtilityProcForm::CheckTreeSelCount(FakeTree({})), 0);
}

// ---- code decoders

TEST(UtilityProc, CodeDecodersCompareExactly)
{
    // Codes are matched with their case, and an unknown one gives empty text. ReturnPayAtPump
    // differs: the lower-case "y" and an empty code both read as "No".
    EXPECT_EQ(s(TUtilityProcForm::ReturnFuelType(QStringLiteral("D"))), "Diesel");
    EXPECT_EQ(s(TUtilityProcForm::ReturnFuelType(QStringLiteral("d"))), "");
    EXPECT_EQ(s(TUtilityProcForm::ReturnPayAtPump(QStringLiteral("Y"))), "Yes");
    EXPECT_EQ(s(TUtilityProcForm::ReturnPayAtPump(QStringLiteral("y"))), "No");
    EXPECT_EQ(s(TUtilityProcForm::ReturnPayAtPump(QString())), "No");
    EXPECT_EQ(s(TUtilityProcForm::ReturnReportType(QStringLiteral("F"))), "Fuel Tax (Non IFTA)");
    EXPECT_EQ(s(TUtilityProcForm::ReturnUnitOfMeasure(QStringLiteral("L"))), "Liter");
    EXPECT_EQ(s(TUtilityProcForm::ReturnFrequency(QStringLiteral("S"))), "Semi-annually");
    EXPECT_EQ(s(TUtilityProcForm::ReturnFrequency(QStringLiteral("B"))), "Bi-annually");
    EXPECT_EQ(s(TUtilityProcForm::ReturnFrequency(QStringLiteral("QQ"))), "");
    EXPECT_EQ(s(TUtilityProcForm::ReturnTaxMethod(QStringLiteral("P"))), "Percentage");
    EXPECT_EQ(s(TUtilityProcForm::ReturnTaxBasis(QStringLiteral("T"))), "Truck");
    // A letter has meaning only within its own decoder: "S" is Standard here, Semi-annually as a
    // frequency, and unknown as a special tax.
    EXPECT_EQ(s(TUtilityProcForm::ReturnWeightDistanceTax(QStringLiteral("S"))), "Standard");
    EXPECT_EQ(s(TUtilityProcForm::ReturnSpecialTax(QStringLiteral("F"))), "Fleet");
    EXPECT_EQ(s(TUtilityProcForm::ReturnSpecialTax(QStringLiteral("S"))), "");
}

// ---- key filters

const QChar kRefused;
const QChar kBackspace(8);
const QChar kTab(9);
const QChar kEnter(13);

// A key, the text already in the field, the number of decimals allowed and whether the key should
// get through. The key is a char16_t so that control keys can be written as their codes, such as 8
// and 13.
struct RealCase {
    char16_t key;
    const char* text;
    int decimals;
    bool accepted;
};

class ValidReal : public ::testing::TestWithParam<RealCase> {};

// A filter answers with the key itself when it may be typed and with the null character when it is
// to be dropped.
TEST_P(ValidReal, FiltersKeys)
{
    const RealCase& c = GetParam();
    const QChar key(c.key);
    EXPECT_EQ(TUtilityProcForm::ValidReal(key, QString::fromUtf8(c.text), c.decimals), c.accepted ? key : kRefused)
        << "key " << static_cast<int>(c.key) << " into \"" << c.text << "\"";
}

// With two decimals allowed, a digit is refused after "12.34" but accepted after "12.3"; 0
// decimals means no limit, as "1.2345678" shows. A minus is accepted only into empty text and a
// point only once. Backspace gets through even when the decimals are used up, while Enter is
// refused.
INSTANTIATE_TEST_SUITE_P(Cases, ValidReal,
                         ::testing::Values(RealCase{u'5', "12.34", 2, false}, RealCase{u'5', "12.3", 2, true},
                                           RealCase{u'-', "5", 2, false}, RealCase{u'-', "", 2, true},
                                           RealCase{u'.', "1.2", 2, false}, RealCase{u'.', "12", 2, true},
                                           RealCase{u'9', "1.2345678", 0, true}, RealCase{u'9', "123", 2, true},
                                           RealCase{u'a', "", 2, false}, RealCase{u',', "1", 2, false},
                                           RealCase{8, "12.34", 2, true}, RealCase{13, "1", 2, false}));

TEST(UtilityProc, ValidIntStopsAtMaximumLength)
{
    EXPECT_EQ(TUtilityProcForm::ValidInt(QChar(u'4'), QStringLiteral("12"), 3), QChar(u'4'));
    EXPECT_EQ(TUtilityProcForm::ValidInt(QChar(u'4'), QStringLiteral("123"), 3), kRefused);
    // A minus is refused even in an empty field, so negative numbers cannot be typed. Backspace
    // must pass at full length, or a full field could not be corrected.
    EXPECT_EQ(TUtilityProcForm::ValidInt(QChar(u'-'), QString(), 3), kRefused);
    EXPECT_EQ(TUtilityProcForm::ValidInt(kBackspace, QStringLiteral("123"), 3), kBackspace);
    EXPECT_EQ(TUtilityProcForm::ValidInt(kEnter, QString(), 3), kRefused);
}

// The number is the position about to be typed, counted from 0, and the flag selects the longer
// form. In the short form position 3 takes only a dash and position 7 is the last digit, which
// makes eight characters. In the long form position 7 takes a dash, digits run up to position 11,
// and position 12 is past the end.
TEST(UtilityProc, ValidPhoneNumberFollowsTheMask)
{
    EXPECT_EQ(TUtilityProcForm::ValidPhoneNumber(QChar(u'-'), 0, false), kRefused);
    EXPECT_EQ(TUtilityProcForm::ValidPhoneNumber(QChar(u'-'), 3, false), QChar(u'-'));
    EXPECT_EQ(TUtilityProcForm::ValidPhoneNumber(QChar(u'5'), 3, false), kRefused);
    EXPECT_EQ(TUtilityProcForm::ValidPhoneNumber(QChar(u'5'), 7, false), QChar(u'5'));
    EXPECT_EQ(TUtilityProcForm::ValidPhoneNumber(QChar(u'5'), 8, false), kRefused);
    EXPECT_EQ(TUtilityProcForm::ValidPhoneNumber(QChar(u'-'), 7, true), QChar(u'-'));
    EXPECT_EQ(TUtilityProcForm::ValidPhoneNumber(QChar(u'5'), 11, true), QChar(u'5'));
    EXPECT_EQ(TUtilityProcForm::ValidPhoneNumber(QChar(u'5'), 12, true), kRefused);
    EXPECT_EQ(TUtilityProcForm::ValidPhoneNumber(QChar(u'x'), 0, true), kRefused);
    EXPECT_EQ(TUtilityProcForm::ValidPhoneNumber(kBackspace, 12, true), kBackspace);
}

TEST(UtilityProc, ValidStateChecksTheJurisdictionList)
{
    const QStringList codes{QStringLiteral("OH"), QStringLiteral("OK"), QStringLiteral("ON"),
                            QStringLiteral("OR"), QStringLiteral("TX")};
    TUtilityProcForm utils;
    utils.setStateIdList(&codes);
    // The letter is raised to upper case and passes only if a listed code starts with the text so
    // far plus that letter. "o" fits OH, OK, ON and OR; no code starts with X.
    EXPECT_EQ(utils.ValidState(QChar(u'o'), QString()), QChar(u'O'));
    EXPECT_EQ(utils.ValidState(QChar(u'x'), QString()), kRefused);
    // The text already typed is compared without regard to case too: "o" followed by "k" matches
    // OK.
    EXPECT_EQ(utils.ValidState(QChar(u'k'), QStringLiteral("o")), QChar(u'K'));
    EXPECT_EQ(utils.ValidState(QChar(u'x'), QStringLiteral("O")), kRefused);
    EXPECT_EQ(utils.ValidState(QChar(u'H'), QStringLiteral("OH")), kRefused);
    EXPECT_EQ(utils.ValidState(QChar(u' '), QString()), kRefused);
    EXPECT_EQ(utils.ValidState(kTab, QStringLiteral("OH")), kTab);
    // Tab is held back while the code is incomplete, whereas Enter gets through even after "OHX",
    // which is not a listed code.
    EXPECT_EQ(utils.ValidState(kTab, QStringLiteral("O")), kRefused);
    EXPECT_EQ(utils.ValidState(kBackspace, QStringLiteral("O")), kBackspace);
    EXPECT_EQ(utils.ValidState(kEnter, QStringLiteral("OHX")), kEnter);
    EXPECT_EQ(utils.ValidState(QChar(u'\u00e9'), QString()), kRefused);

    // Without a list there is nothing to match, so letters are refused; the null pointer itself
    // must not cause a failure.
    utils.setStateIdList(nullptr);
    EXPECT_EQ(utils.ValidState(QChar(u'o'), QString()), kRefused);
}

// ---- hints

class RecordingStatus : public ledgrix::ui::StatusTarget {
public:
    // Keeps only the latest text, which is enough to show which target a hint went to.
    void showText(const QString& text) override { m_text = text; }
    QString text() const override { return m_text; }

private:
    QString m_text;
};

TEST(UtilityProc, HintHandlerShowsTheLongHint)
{
    TUtilityProcForm utils;
    RecordingStatus main;
    RecordingStatus dialog;
    // No target is set yet, so this call must simply do nothing.
    utils.HintHandlerProc(QStringLiteral("ignored without a target"));
    // Returns the target that was set before, null the first time, so a dialog can take over the
    // hints and later hand them back.
    EXPECT_EQ(utils.setHintStatusBar(&main), nullptr);
    utils.HintHandlerProc(QStringLiteral("Save|Save the current record"));
    // A hint may hold a short and a long part divided by a bar. The long part is shown, or the
    // whole text if there is no bar; only the first bar divides, so "a|b|c" gives "b|c".
    EXPECT_EQ(s(main.text()), "Save the current record");
    EXPECT_EQ(utils.setHintStatusBar(&dialog), &main);
    utils.HintHandlerProc(QStringLiteral("First Trip"));
    EXPECT_EQ(s(dialog.text()), "First Trip");
    EXPECT_EQ(s(TUtilityProcForm::longHint(QStringLiteral("a|b|c"))), "b|c");
}

// ---- files

class ClockAt {
public:
    // Fixes the shared clock at a full date and time, since probe file names and log lines include
    // the time of day. The destructor sets an empty clock again, so the fixed time ends with the
    // scope.
    explicit ClockAt(ledgrix::DateTime at)
    {
        ledgrix::ui::dateFormat().setClock([at] { return at; });
    }
    ~ClockAt() { ledgrix::ui::dateFormat().setClock({}); }
};

TEST(UtilityProc, WriteToDirLeavesNoFileBehind)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    EXPECT_TRUE(TUtilityProcForm::WriteToDir(dir.path()));
    // A path that already ends in a slash must work like one that does not, and neither call may
    // leave its probe file in the directory.
    EXPECT_TRUE(TUtilityProcForm::WriteToDir(dir.path() + u'/'));
    EXPECT_TRUE(QDir(dir.path()).isEmpty());
}

TEST(UtilityProc, WriteToDirKeepsAFileOfTheSameName)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The probe file is named after the current time, so fixing the clock makes the name known: 5
    // February 2011 at 09:07:03 gives _02052011_090703_.tmp.
    const ClockAt clock({ledgrix::Date::fromYmd(2011, 2, 5), ledgrix::TimeOfDay{9 * 3600 + 7 * 60 + 3}});
    QFile existing(dir.filePath(QStringLiteral("_02052011_090703_.tmp")));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("keep");
    existing.close();
    // With the name taken, the check has to answer false instead of overwriting or removing the
    // file. Reading "keep" back afterwards proves that the content survived.
    EXPECT_FALSE(TUtilityProcForm::WriteToDir(dir.path()));
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll().toStdString(), "keep");
}

TEST(UtilityProc, WriteToDirFailsWhereNothingCanBeWritten)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A directory that does not exist is reported as false, not by an exception.
    EXPECT_FALSE(TUtilityProcForm::WriteToDir(dir.filePath(QStringLiteral("missing"))));

    const QString locked = dir.filePath(QStringLiteral("locked"));
    ASSERT_TRUE(QDir().mkdir(locked));
    // Leaves the owner read and search rights only, so files cannot be created inside.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    if (geteuid() != 0) {  // the superuser writes through permissions
        EXPECT_FALSE(TUtilityProcForm::WriteToDir(locked));
    }
    // Gives write permission back before the temporary directory is cleaned up at the end of the
    // test.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST(UtilityProc, LogMessageAppendsLines)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const ClockAt clock({ledgrix::Date::fromYmd(2011, 2, 5), ledgrix::TimeOfDay{14 * 3600 + 30 * 60 + 9}});
    auto& df = ledgrix::ui::dateFormat();
    // The short date format is shared by the whole process, so the old one is kept and put back
    // after the two log calls.
    const QString oldFormat = df.shortDateFormat();
    df.setShortDateFormat(QStringLiteral("mm/dd/yy"));
    const QString file = dir.filePath(QStringLiteral("log.txt"));
    // The last argument asks for the date and time in front of the message. The second call passes
    // false and gives the shorter line, and it must add to the file rather than replace it.
    TUtilityProcForm::LogMessage(file, QStringLiteral("Repair"), QStringLiteral("started"), true);
    TUtilityProcForm::LogMessage(file, QStringLiteral("Repair"), QStringLiteral("done"), false);
    // Restored before the assertions below, because a failing ASSERT_TRUE leaves the function at
    // once and would pass the changed format on to later tests.
    df.setShortDateFormat(oldFormat);

    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly | QIODevice::Text));
    EXPECT_EQ(f.readAll().toStdString(), "Repair $ 02/05/11 14:30:09 started\nRepair $ done\n");

    // Missing directories are not created, and the failed open reaches the caller as an exception
    // instead of being swallowed.
    EXPECT_THROW(TUtilityProcForm::LogMessage(dir.filePath(QStringLiteral("no/such/dir/log.txt")),
                                              QStringLiteral("x"), QStringLiteral("y"), false),
                 std::ios_base::failure);
}

// ---- preferences

class Preferences : public ledgrix::test::DbTest {
protected:
    // A company table with the preference columns; `withNewColumns` adds the
    // two that older tables lack.
    void makeCompany(bool withNewColumns, const ledgrix::db::Values& row)
    {
        namespace db = ledgrix::db;
        db::TableDef def;
        def.fileName = QStringLiteral("zynCompany.db");
        def.fields = {db::alpha(QStringLiteral("Name"), 100),
                      db::logical(QStringLiteral("CreateTripNoAutomatically")),
                      db::logical(QStringLiteral("SkipOdometerOnTrip")),
                      db::alpha(QStringLiteral("DefaultMileageEntryType"), 1),
                      db::alpha(QStringLiteral("TaxCalculationDate"), 1),
                      db::alpha(QStringLiteral("GroupCodeFrom"), 1)};
        // The newer columns go last, so a row has six values without them and eight with them, in
        // the order of the fields.
        if (withNewColumns) {
            def.fields.push_back(db::logical(QStringLiteral("DataEntryAutoInsert")));
            def.fields.push_back(db::logical(QStringLiteral("CkFuelAgainstMileage")));
        }
        def.indexes = {db::primaryIndex({QStringLiteral("Name")})};
        def.seedRows = {row};
        database().createTable(def);
        m_company = std::make_unique<db::Table>(QStringLiteral("CompanyTable"), QStringLiteral("zynCompany.db"),
                                                dataSetAlias());
        m_company->open();
    }
    ledgrix::db::Table& company() { return *m_company; }

    void TearDown() override
    {
        // Destroys the open table before the base class does its own cleanup, so that no table
        // outlives the database it was opened on.
        m_company.reset();
        DbTest::TearDown();
    }

private:
    std::unique_ptr<ledgrix::db::Table> m_company;
};

// Starts the three coded preferences at values other than 0, so that a preference that was kept
// can be told from one written as 0.
GlobalPreferences allSet()
{
    GlobalPreferences p;
    p.DefaultMileageEntryType = 2;
    p.TaxCalculationDate = 1;
    p.GroupCodeFrom = 1;
    return p;
}

TEST_F(Preferences, ReadsEveryByteFromTheCompanyRow)
{
    makeCompany(true, {QStringLiteral("Acme"), true, false, QStringLiteral("O"), QStringLiteral("E"),
                       QStringLiteral("L"), false, true});
    GlobalPreferences p;
    TUtilityProcForm::SetGlobalPreferences(p, company());
    EXPECT_TRUE(p.CreateTripNoAutomatically);
    EXPECT_FALSE(p.SkipOdometerOnTrip);
    // The letters O, E and L each load as 1; their counterparts M, S and D load as 0 in the test
    // for missing columns.
    EXPECT_EQ(p.DefaultMileageEntryType, 1);
    EXPECT_EQ(p.TaxCalculationDate, 1);
    EXPECT_EQ(p.GroupCodeFrom, 1);
    EXPECT_FALSE(p.DataEntryAutoInsert);
    EXPECT_TRUE(p.CkFuelAgainstMileage);
}

TEST_F(Preferences, UnknownLettersKeepOrDefault)
{
    // "X" and "s" (case counts) leave bytes 2 and 3; an empty group source gives 2.
    makeCompany(true, {QStringLiteral("Acme"), ledgrix::db::Value(), ledgrix::db::Value(), QStringLiteral("X"),
                       QStringLiteral("s"), ledgrix::db::Value(), ledgrix::db::Value(), ledgrix::db::Value()});
    GlobalPreferences p = allSet();
    // Set to true first, so that the false expected below can come only from the load and not from
    // the starting value.
    p.CreateTripNoAutomatically = true;
    TUtilityProcForm::SetGlobalPreferences(p, company());
    EXPECT_FALSE(p.CreateTripNoAutomatically);  // an empty Boolean reads as false
    EXPECT_EQ(p.DefaultMileageEntryType, 2);
    EXPECT_EQ(p.TaxCalculationDate, 1);
    EXPECT_EQ(p.GroupCodeFrom, 2);
    // A column that exists but is empty reads as false; only a column that is missing altogether
    // reads as true.
    EXPECT_FALSE(p.DataEntryAutoInsert);
}

TEST_F(Preferences, MissingNewerColumnsReadAsTrue)
{
    makeCompany(false, {QStringLiteral("Acme"), false, true, QStringLiteral("M"), QStringLiteral("S"),
                        QStringLiteral("D")});
    GlobalPreferences p = allSet();
    TUtilityProcForm::SetGlobalPreferences(p, company());
    // allSet() starts these three at 2, 1 and 1, so the zeros prove that M, S and D were really
    // read from the row.
    EXPECT_EQ(p.DefaultMileageEntryType, 0);
    EXPECT_EQ(p.TaxCalculationDate, 0);
    EXPECT_EQ(p.GroupCodeFrom, 0);
    EXPECT_TRUE(p.SkipOdometerOnTrip);
    EXPECT_TRUE(p.DataEntryAutoInsert);
    EXPECT_TRUE(p.CkFuelAgainstMileage);
}

TEST_F(Preferences, MissingOlderColumnFailsAndKeepsTheRecord)
{
    namespace db = ledgrix::db;
    db::TableDef def;
    def.fileName = QStringLiteral("zynCompany.db");
    // Leaves out the columns that every company table is expected to have, not just the two newer
    // ones, so the load has to fail instead of filling in defaults.
    def.fields = {db::alpha(QStringLiteral("Name"), 100), db::alpha(QStringLiteral("TaxCalculationDate"), 1)};
    def.indexes = {db::primaryIndex({QStringLiteral("Name")})};
    def.seedRows = {{QStringLiteral("Acme"), QStringLiteral("S")}};
    database().createTable(def);
    db::Table table(QStringLiteral("CompanyTable"), QStringLiteral("zynCompany.db"), dataSetAlias());
    table.open();
    GlobalPreferences p = allSet();
    EXPECT_THROW(TUtilityProcForm::SetGlobalPreferences(p, table), db::DbError);
    // The row holds "S", which would load as 0. Finding the starting 1 shows that the failed load
    // left this preference unchanged.
    EXPECT_EQ(p.TaxCalculationDate, 1);
}

TEST_F(Preferences, FnvlGivesTheDefaultForABlankField)
{
    namespace db = ledgrix::db;
    db::TableDef def;
    def.fileName = QStringLiteral("zynTruck.db");
    def.fields = {db::longInt(QStringLiteral("TruckKey")), db::number(QStringLiteral("TaxWeight"))};
    def.indexes = {db::primaryIndex({QStringLiteral("TruckKey")})};
    // The second row gives only its key, which leaves TaxWeight blank.
    def.seedRows = {{1, fx("80000.5")}, {2}};
    database().createTable(def);
    db::Table table(QStringLiteral("TruckTable"), QStringLiteral("zynTruck.db"), dataSetAlias());
    table.open();
    table.first();
    EXPECT_EQ(TUtilityProcForm::fNVL(table.field(QStringLiteral("TaxWeight")), fx("7")), fx("80000.5"));
    table.next();
    EXPECT_EQ(TUtilityProcForm::fNVL(table.field(QStringLiteral("TaxWeight")), fx("7")), fx("7"));
    EXPECT_EQ(TUtilityProcForm::fNVL(ledgrix::db::Value(), fx("7")), fx("7"));
    // Zero is a value and not a blank, so it must not be replaced by the default 7.
    EXPECT_EQ(TUtilityProcForm::fNVL(ledgrix::db::Value(fx("0")), fx("7")), fx("0"));
}

TEST(UtilityProc, SingleInstance)
{
    // Every caller shares this one object, so a state list or hint target set through it is seen
    // by the others.
    EXPECT_EQ(&ledgrix::data::UtilityProcForm(), &ledgrix::data::UtilityProcForm());
}

}  // namespace
