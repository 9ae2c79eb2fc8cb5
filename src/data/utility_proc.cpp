/*
 * Implements the shared helpers for amounts, lists, text, files, preferences, entry fields and
 * stored codes. Most results depend on the arguments alone; only the hint handler and the
 * two-argument ValidState read pointers held by the single instance, and both cope with a null
 * one. The key filters judge one key against the text typed so far and answer the key to insert or
 * a null character. The decoders share one table lookup that answers an empty string for an
 * unknown code. File and preference routines do their work in steps, so a failure part way is
 * reported or leaves the caller's record as it was.
 */
#include "data/utility_proc.h"

#include "platform/text/number_mask.h"
#include "platform/ui/time_format.h"

#include <QDir>
#include <QFile>
#include <ios>

namespace ledgrix::data {

using ledgrix::Fixed;

namespace {

constexpr QChar kBackspace(8);
constexpr QChar kTab(9);

// Accepts ASCII digits only; QChar::isDigit would also let through the decimal digits of other
// scripts.
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// True for the printable ASCII range the key filters treat as typed text.
bool isTypedAscii(QChar c) { return c >= u' ' && c <= u'~'; }

// Zero-fills to two places, so 7 gives "07"; a longer number is not cut.
QString twoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

}  // namespace

// ---- rounding, signs and number formatting

Fixed TUtilityProcForm::RoundItRight(Fixed amount)
{
    // The digit after the cents decides: 5 or more raises the magnitude to the
    // next cent, anything less cuts it; the sign is kept.
    return amount.rounded(2, ledgrix::Rounding::HalfAwayFromZero);
}

// Zero counts as positive, so the result is never 0 and can be used as a factor without wiping out
// an amount.
Fixed TUtilityProcForm::Sign(Fixed amount)
{
    return Fixed::fromInt(amount.raw() < 0 ? -1 : 1);
}

// The sign is tested on the value before formatting, so a small negative amount keeps its
// parentheses even when the mask rounds its digits to zero. The mask only sees the magnitude,
// which keeps a second sign out of the text. The blanks around a positive value take the room of
// the parentheses, so columns line up.
QString TUtilityProcForm::ParenAround(const QString& mask, Fixed value)
{
    if (value.raw() < 0)
        return u'(' + text::formatNumber(mask, value.abs()) + u')';
    return u' ' + text::formatNumber(mask, value) + u' ';
}

QString TUtilityProcForm::ParenAround(const QString& mask, double value)
{
    if (value < 0)
        return u'(' + text::formatNumber(mask, -value) + u')';
    return u' ' + text::formatNumber(mask, value) + u' ';
}

// The closing blank holds the place of the minus: with a two-decimal mask, -12.5 gives "12.50-"
// and 12.5 gives "12.50 ", both equally long.
QString TUtilityProcForm::MinusAfter(const QString& mask, Fixed amount)
{
    if (amount.raw() < 0)
        return text::formatNumber(mask, amount.abs()) + u'-';
    return text::formatNumber(mask, amount) + u' ';
}

// ---- delimited lists

int TUtilityProcForm::ListLen(const QString& list, QChar delimiter)
{
    // Without this test an empty list would count as one item, since the count is delimiters plus
    // one: "a,,b" has two delimiters and so three items.
    if (list.isEmpty())
        return 0;
    return static_cast<int>(list.count(delimiter)) + 1;
}

// An empty item and a position out of range both come back empty; compare n with ListLen to tell
// them apart.
QString TUtilityProcForm::ListGetAt(const QString& list, int n, QChar delimiter)
{
    if (n < 1 || n > ListLen(list, delimiter))
        return QString();
    // Items count from 1 but section() counts from 0, hence n - 1; equal start and end pick a
    // single item.
    return list.section(delimiter, n - 1, n - 1);
}

// An empty list takes the item without a delimiter. An empty first item therefore leaves no trace:
// appending "" and then "x" to an empty list gives "x", one item.
QString TUtilityProcForm::ListAppend(const QString& list, const QString& item, QChar delimiter)
{
    if (list.isEmpty())
        return item;
    return list + delimiter + item;
}

// ---- padding and small text helpers

QString TUtilityProcForm::LPad(const QString& text, int width, QChar pad)
{
    // Also keeps the fill count below from going negative, including for a zero or negative width.
    if (text.size() >= width)
        return text;
    return QString(width - text.size(), pad.isNull() ? QChar(u' ') : pad) + text;
}

QString TUtilityProcForm::RPad(const QString& text, int width, QChar pad)
{
    if (text.size() >= width)
        return text;
    return text + QString(width - text.size(), pad.isNull() ? QChar(u' ') : pad);
}

QString TUtilityProcForm::NVL(const QString& text, const QString& defaultText)
{
    // Blanks are the characters up to and including the space, as trimming counts them.
    for (QChar c : text)
        if (c > u' ')
            return text;
    return defaultText;
}

// Only null is replaced; a stored zero is a value and stays zero.
Fixed TUtilityProcForm::fNVL(const db::Field& field, Fixed defaultValue)
{
    return field.isNull() ? defaultValue : field.asFixed();
}

Fixed TUtilityProcForm::fNVL(const db::Value& value, Fixed defaultValue)
{
    return value.isNull() ? defaultValue : value.toFixed();
}

QString TUtilityProcForm::AppropriateLabel(int number)
{
    switch (number) {
    case 1: return QStringLiteral("st");
    case 2: return QStringLiteral("nd");
    case 3: return QStringLiteral("rd");
    case 4: return QStringLiteral("th");
    default: return QString();
    }
}

// Only a blank starts a new word: "new york-city" becomes "New York-city". Letters are never
// lowered, so "USA" stays as it is.
QString TUtilityProcForm::ProperCase(const QString& text)
{
    QString out = text;
    for (qsizetype i = 0; i < out.size(); ++i) {
        if (i == 0 || out[i - 1] == u' ')
            out[i] = out[i].toUpper();
    }
    return out;
}

int TUtilityProcForm::CheckTreeSelCount(const CheckTreeNodes& tree)
{
    int count = 0;
    for (int i = 0; i < tree.nodeCount(); ++i)
        if (tree.nodeState(i) == Qt::Checked)
            ++count;
    return count;
}

int TUtilityProcForm::CheckTreeSelCount(const QList<Qt::CheckState>& states)
{
    return static_cast<int>(states.count(Qt::Checked));
}

// ---- files

bool TUtilityProcForm::WriteToDir(const QString& directory)
{
    // The clock is read once, so the date and time parts of the name belong to the same moment. 7
    // March 2024 gives a name starting "_03072024_".
    const ledgrix::DateTime now = ui::dateFormat().now();
    int year = 0, month = 0, day = 0;
    now.date.toYmd(year, month, day);
    const QString name = u'_' + twoDigits(month) + twoDigits(day) + QString::number(year) + u'_'
                         + ui::formatTime(now.time, QStringLiteral("hhnnss")) + QStringLiteral("_.tmp");
    QString path = directory.isEmpty() ? QDir::currentPath() : directory;
    if (!path.endsWith(u'/'))
        path += u'/';
    path += name;

    QFile file(path);
    // NewOnly: never truncate a file that happens to carry the name already.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        return false;
    // QFile buffers its writes, so a full disk may show only at the flush; both results have to be
    // good.
    const bool written = file.write("Hello", 5) == 5 && file.flush();
    file.close();
    if (!written) {
        file.remove();  // best effort; the directory already failed the test
        return false;
    }
    // A directory that allows creating but not deleting fails the test too.
    return file.remove();
}

void TUtilityProcForm::LogMessage(const QString& fileName, const QString& prefix, const QString& message,
                                  bool withTime)
{
    // The whole line is put together before the file is opened, so it goes out in a single write
    // call.
    QString line = prefix + QStringLiteral(" $ ");
    if (withTime) {
        const ui::DateFormatService& df = ui::dateFormat();
        const ledgrix::DateTime now = df.now();
        line += df.formatDate(now.date) + u' ' + ui::formatTime(now.time, df.longTimeFormat()) + u' ';
    }
    line += message + u'\n';

    QFile file(fileName);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        throw std::ios_base::failure("Cannot open " + fileName.toStdString() + ": "
                                     + file.errorString().toStdString());
    // The byte count is compared, not the character count, because one character can take several
    // bytes in UTF-8. The flush brings out a write error here, where it can still be thrown,
    // instead of in the destructor, where it would be lost.
    const QByteArray bytes = line.toUtf8();
    if (file.write(bytes) != bytes.size() || !file.flush())
        throw std::ios_base::failure("Cannot write " + fileName.toStdString() + ": "
                                     + file.errorString().toStdString());
}

// ---- preferences

void TUtilityProcForm::SetGlobalPreferences(GlobalPreferences& prefs, db::Dataset& CompanyTable)
{
    // The cursor stays on the first row afterwards, also when a missing column throws.
    CompanyTable.first();
    // Filled in a copy so that a missing column leaves the caller's record whole.
    GlobalPreferences p = prefs;

    // An unknown code here, or in the mileage entry type below, keeps the value the caller passed
    // in, whereas an unknown group code always becomes 2.
    const QString taxDate = CompanyTable.field(QStringLiteral("TaxCalculationDate")).asString();
    if (taxDate == u"S")
        p.TaxCalculationDate = 0;
    else if (taxDate == u"E")
        p.TaxCalculationDate = 1;

    const QString groupFrom = CompanyTable.field(QStringLiteral("GroupCodeFrom")).asString();
    p.GroupCodeFrom = groupFrom == u"D" ? 0 : groupFrom == u"L" ? 1 : 2;

    const QString entryType = CompanyTable.field(QStringLiteral("DefaultMileageEntryType")).asString();
    if (entryType == u"M")
        p.DefaultMileageEntryType = 0;
    else if (entryType == u"O")
        p.DefaultMileageEntryType = 1;
    else if (entryType == u"R")
        p.DefaultMileageEntryType = 2;

    p.SkipOdometerOnTrip = CompanyTable.field(QStringLiteral("SkipOdometerOnTrip")).asBool();
    p.CreateTripNoAutomatically = CompanyTable.field(QStringLiteral("CreateTripNoAutomatically")).asBool();

    // Older company tables lack these two; both then default to on.
    const auto ckFuel = CompanyTable.findField(QStringLiteral("CkFuelAgainstMileage"));
    p.CkFuelAgainstMileage = ckFuel ? ckFuel->asBool() : true;
    const auto autoInsert = CompanyTable.findField(QStringLiteral("DataEntryAutoInsert"));
    p.DataEntryAutoInsert = autoInsert ? autoInsert->asBool() : true;

    // The only write to the caller's record; every field read that can throw has to stay above it.
    prefs = p;
}

// ---- hints

ui::StatusTarget* TUtilityProcForm::setHintStatusBar(ui::StatusTarget* target)
{
    ui::StatusTarget* previous = m_hintStatusBar;
    m_hintStatusBar = target;
    return previous;
}

// Without a target the hint is dropped silently.
void TUtilityProcForm::HintHandlerProc(const QString& hint) const
{
    if (m_hintStatusBar)
        m_hintStatusBar->showText(longHint(hint));
}

// Only the first bar splits: "Save|Saves the trip" gives "Saves the trip", and "a|b|c" gives
// "b|c".
QString TUtilityProcForm::longHint(const QString& hint)
{
    const qsizetype bar = hint.indexOf(u'|');
    return bar < 0 ? hint : hint.mid(bar + 1);
}

// ---- key-press filters

QChar TUtilityProcForm::ValidReal(QChar key, const QString& text, int decimals)
{
    if (key == kBackspace)
        return key;
    const qsizetype point = text.indexOf(u'.');
    if (key == u'-')
        return text.isEmpty() ? key : QChar();
    if (key == u'.')
        return point < 0 ? key : QChar();
    if (!isDigit(key))
        return QChar();
    // Counts the characters after the point: with 2 decimals "12.34" has 5 - 3 = 2, so a further
    // digit is refused, while "12.3" has 1 and takes it. As the caret is unknown, a full fraction
    // also blocks digits meant for the part before the point.
    if (point >= 0 && decimals > 0 && text.size() - (point + 1) >= decimals)
        return QChar();
    return key;
}

QChar TUtilityProcForm::ValidInt(QChar key, const QString& text, int maxLength)
{
    if (key == kBackspace)
        return key;
    if (isDigit(key) && text.size() < maxLength)
        return key;
    return QChar();
}

QChar TUtilityProcForm::ValidPhoneNumber(QChar key, int caretPosition, bool withAreaCode)
{
    if (!isTypedAscii(key))
        return key;
    // Caret 3 is a dash in both masks, but caret 7 is a dash only with the area code; in the short
    // mask it is the last digit.
    const QString mask = withAreaCode ? QStringLiteral("000-000-0000") : QStringLiteral("000-0000");
    if (caretPosition < 0 || caretPosition >= mask.size())
        return QChar();
    if (mask[caretPosition] == u'-')
        return key == u'-' ? key : QChar();
    return isDigit(key) ? key : QChar();
}

// Without a list set, an empty one is used, which refuses every printable key. The list is read
// anew at each key, so it must outlive its use here.
QChar TUtilityProcForm::ValidState(QChar key, const QString& text) const
{
    return ValidState(key, text, m_stateIdList ? *m_stateIdList : QStringList());
}

// With the codes "TX" and "TN", "t" into an empty text answers "T"; then "x" makes "TX", which
// matches, and answers "X", while "a" is refused. The second key must complete a whole code, not
// merely a prefix, and a third is always refused.
QChar TUtilityProcForm::ValidState(QChar key, const QString& text, const QStringList& codes)
{
    if (isTypedAscii(key)) {
        const QChar upper = key >= u'a' && key <= u'z' ? QChar(key.unicode() - 32) : key;
        if (text.isEmpty()) {
            for (const QString& code : codes)
                if (code.startsWith(upper, Qt::CaseInsensitive))
                    return upper;
            return QChar();
        }
        if (text.size() == 1)
            return codes.contains(text + upper, Qt::CaseInsensitive) ? upper : QChar();
        return QChar();
    }
    // Tab leaves the field only when two characters are there, so an empty or half-typed code
    // holds the user in it; only the length is checked at this point.
    if (key == kTab)
        return text.size() == 2 ? key : QChar();
    // Other control keys (backspace, Enter) pass; a printable non-ASCII
    // character can never be part of a code.
    return key.category() == QChar::Other_Control ? key : QChar();
}

// ---- code decoders

namespace {

struct CodeText {
    const char16_t* code;
    const char16_t* text;
};

// N is deduced from the array, so a table can grow without a count to maintain. The match is
// exact: "g" does not find "G", and an unknown code gives an empty string.
template <std::size_t N>
QString decode(const QString& code, const CodeText (&table)[N])
{
    for (const CodeText& entry : table)
        if (code == entry.code)
            return QString::fromUtf16(entry.text);
    return QString();
}

}  // namespace

// The same letter means different things in different tables: "P" is Propane here but Percentage
// as a tax method, so each kind of code needs its own decoder.
QString TUtilityProcForm::ReturnFuelType(const QString& code)
{
    static const CodeText table[] = {{u"G", u"Gasoline"}, {u"D", u"Diesel"}, {u"P", u"Propane"}};
    return decode(code, table);
}

// Unlike the table decoders this never answers an empty string: a blank or unknown code reads as
// "No".
QString TUtilityProcForm::ReturnPayAtPump(const QString& code)
{
    return code == u"Y" ? QStringLiteral("Yes") : QStringLiteral("No");
}

QString TUtilityProcForm::ReturnReportType(const QString& code)
{
    static const CodeText table[] = {{u"I", u"IFTA"}, {u"F", u"Fuel Tax (Non IFTA)"}, {u"N", u"None"}};
    return decode(code, table);
}

QString TUtilityProcForm::ReturnUnitOfMeasure(const QString& code)
{
    static const CodeText table[] = {{u"G", u"Gallon"}, {u"L", u"Liter"}};
    return decode(code, table);
}

QString TUtilityProcForm::ReturnFrequency(const QString& code)
{
    static const CodeText table[] = {{u"M", u"Monthly"},
                                     {u"Q", u"Quarterly"},
                                     {u"S", u"Semi-annually"},
                                     {u"A", u"Annually"},
                                     {u"B", u"Bi-annually"}};
    return decode(code, table);
}

QString TUtilityProcForm::ReturnTaxMethod(const QString& code)
{
    static const CodeText table[] = {{u"M", u"MPG"}, {u"P", u"Percentage"}, {u"N", u"None"}};
    return decode(code, table);
}

QString TUtilityProcForm::ReturnTaxBasis(const QString& code)
{
    static const CodeText table[] = {{u"F", u"Fleet"}, {u"T", u"Truck"}};
    return decode(code, table);
}

QString TUtilityProcForm::ReturnWeightDistanceTax(const QString& code)
{
    static const CodeText table[] = {{u"N", u"None"}, {u"T", u"Truck"}, {u"S", u"Standard"}};
    return decode(code, table);
}

QString TUtilityProcForm::ReturnSpecialTax(const QString& code)
{
    static const CodeText table[] = {{u"N", u"None"}, {u"T", u"Truck"}, {u"F", u"Fleet"}};
    return decode(code, table);
}

// Built on the first call, which C++ guarantees happens once even with several threads; later
// changes to its pointers have no lock. It lives until the program exits, so borrowed objects that
// go earlier must be unset first.
TUtilityProcForm& UtilityProcForm()
{
    static TUtilityProcForm instance;
    return instance;
}

}  // namespace ledgrix::data
