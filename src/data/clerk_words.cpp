/*
 * Turns a refusal from the database layer into a sentence for the person at the screen, with plain
 * nouns for tables and dialog captions for fields. ClerkWording::text() picks the sentence by the
 * kind of refusal and draws on tableWords() and fieldCaption(), which search two constant lists
 * and fall back on db::nameWords(). FieldWords lets a form put its own labels and displayed values
 * in place of the general ones. ClerkWordingScope makes this wording the installed one for as long
 * as it lives.
 */
#include "data/clerk_words.h"

#include "data/stored_references.h"
#include "data/tables/table_names.h"
#include "platform/ui/date_texts.h"

#include <QStringList>

namespace ledgrix::data {

namespace {

// Pairs a table with the nouns for one row and for many. The nouns are lower case and carry no
// article, because the sentences put them after "The" or "this". A table without an entry still
// gets words, made from its name by tableWords().
struct TableEntry {
    const tables::TableName& table;
    const char* one;
    const char* many;
};

// What each stored table holds, one row and many.
const TableEntry Tables[] = {
    {tables::Company, "company record", "company records"},
    {tables::Driver, "driver", "drivers"},
    {tables::Truck, "tractor", "tractors"},
    {tables::Trailer, "trailer", "trailers"},
    {tables::ItemCode, "trip code", "trip codes"},
    {tables::Route, "route", "routes"},
    {tables::RouteSeg, "route segment", "route segments"},
    {tables::TsCity, "truck stop", "truck stops"},
    {tables::Tickler, "reminder", "reminders"},
    {tables::Key, "record key", "record keys"},
    {tables::Trip, "trip", "trips"},
    {tables::TripDriver, "trip driver", "trip drivers"},
    {tables::TripTrailer, "trip trailer", "trip trailers"},
    {tables::TripMileage, "mileage line", "mileage lines"},
    {tables::TripFuel, "fuel line", "fuel lines"},
    {tables::TripExpense, "road expense line", "road expense lines"},
    {tables::TripRevenue, "revenue line", "revenue lines"},
    {tables::StateTax, "state tax agency", "state tax agencies"},
    {tables::StateLookup, "jurisdiction", "jurisdictions"},
    {tables::StateTaxRate, "tax rate", "tax rates"},
    {tables::EditTaxRate, "pending tax rate", "pending tax rates"},
    {tables::StateTruckRate, "tractor weight-distance rate", "tractor weight-distance rates"},
    {tables::Exception, "data error", "data errors"},
    {tables::TaxId, "IFTA calculation", "IFTA calculations"},
    {tables::TaxCalculation, "IFTA calculation line", "IFTA calculation lines"},
    {tables::TaxIdTaxRateSet, "rate set of a calculation", "rate sets of the calculations"},
    {tables::TaxIdGroup, "group of a calculation", "groups of the calculations"},
    {tables::TruckCalcId, "tractor calculation", "tractor calculations"},
    {tables::TruckCalculation, "tractor calculation line", "tractor calculation lines"},
    {tables::TruckMPG, "tractor miles per gallon", "tractor miles per gallon"},
    {tables::StateCalcId, "state tax calculation", "state tax calculations"},
    {tables::StateCalculation, "state tax calculation line", "state tax calculation lines"},
    {tables::TaxHistory, "posted IFTA calculation", "posted IFTA calculations"},
    {tables::TaxHistoryDetail, "posted IFTA calculation line", "posted IFTA calculation lines"},
    {tables::StateCalcHistory, "posted state tax calculation", "posted state tax calculations"},
    {tables::StateCalcHistoryDetail, "posted state tax calculation line", "posted state tax calculation lines"},
    {tables::TruckHistory, "posted tractor calculation", "posted tractor calculations"},
    {tables::TruckHistoryDetail, "posted tractor calculation line", "posted tractor calculation lines"},
    {tables::StateTaxRateHistory, "posted tax rate", "posted tax rates"},
    {tables::RepTemp, "report line", "report lines"},
};

// One caption for a field, either for a single table or for all of them. The table is a pointer,
// not a reference as in TableEntry, so that it can be null for the general captions.
// fieldCaption() searches the two sorts in separate passes, so a general entry cannot hide a
// table's own, wherever it stands in the list.
struct CaptionEntry {
    const tables::TableName* table;  // nullptr: the field's caption in every table
    const char* field;
    const char* caption;
};

// The captions the dialogs show for the fields. A field of one name reads
// the same in every table unless a table names it otherwise.
const CaptionEntry Captions[] = {
    // trip codes
    {&tables::ItemCode, "ItemCode", "Code"},
    {&tables::ItemCode, "ItemCodeDesc", "Description"},
    {&tables::ItemCode, "ItemCodeCategory", "Code Category"},
    {&tables::ItemCode, "ItemTaxable", "Taxed at pump"},
    // master data
    {&tables::Truck, "TruckID", "Tractor ID"},
    {&tables::Truck, "TruckKey", "Tractor Number"},
    {&tables::Truck, "FuelType", "Fuel"},
    {&tables::Trailer, "TrailerID", "Trailer ID"},
    {&tables::Trailer, "TrailerKey", "Trailer Number"},
    {&tables::Trailer, "Type", "Trailer Type"},
    {&tables::Driver, "DriverKey", "Driver Number"},
    {&tables::Route, "RouteKey", "Route Key"},
    {&tables::RouteSeg, "RouteKey", "Route"},
    {&tables::RouteSeg, "RouteSegment", "Segment Number"},
    {&tables::RouteSeg, "SegmentDesc", "Description"},
    {&tables::TsCity, "TSCityKey", "Truck Stop Number"},
    {&tables::TsCity, "TruckStop", "Truck Stop"},
    {&tables::Company, "Name", "Company Name"},
    {&tables::Company, "FedIdNo", "Fed ID #"},
    {&tables::Company, "IFTANumber", "IFTA Acct. No."},
    {&tables::Company, "ICCNumber", "ICC #"},
    {&tables::Company, "PrintMode", "Print Mode"},
    {&tables::Company, "TemporaryPath", "Path for temporary files"},
    {&tables::Company, "DefaultDataPath", "Default data path"},
    {&tables::StateTax, "StateId", "State ID"},
    {&tables::StateTax, "TaxAgency", "Agency Name"},
    {&tables::StateTax, "IFTAEntity", "IFTA (Y/N)"},
    {&tables::StateTax, "MileageTaxType", "Mileage Tax Type"},
    {&tables::StateTax, "TaxWhichMiles", "Miles to use for Mileage tax calc."},
    {&tables::StateTax, "TaxWhichMilesFuel", "Miles to use for Fuel tax calc."},
    {&tables::StateTax, "StateIdNumber", "State Tax ID Number"},
    {&tables::StateTax, "StateAccountNumber", "State Account Number"},
    // trips and their lines
    {&tables::Trip, "TripKey", "Trip Number"},
    {&tables::Trip, "TruckNo", "Tractor"},
    {&tables::Trip, "StartOdometer", "Starting Odometer"},
    {&tables::Trip, "EndOdometer", "Ending Odometer"},
    {&tables::Trip, "Comment", "Comments"},
    {&tables::Trip, "ItemCommodity", "Commodity"},
    {&tables::Trip, "ItemGroup", "Group Code"},
    {&tables::Trip, "TaxCalculatedFlag", "Tax Calculated"},
    {&tables::TripMileage, "MileKey", "Line Number"},
    {&tables::TripFuel, "FuelEntryKey", "Line Number"},
    {&tables::TripFuel, "FuelQuantity", "Quantity"},
    {&tables::TripFuel, "AmountPaid", "Amount"},
    {&tables::TripFuel, "PricePerUnit", "Unit Price"},
    {&tables::TripFuel, "InvoiceNumber", "Invoice"},
    {&tables::TripFuel, "ItemCode", "Trip Code"},
    {&tables::TripExpense, "ItemEntryKey", "Line Number"},
    {&tables::TripExpense, "ItemCode", "Trip Code"},
    {&tables::TripExpense, "ItemDesc", "Description"},
    {&tables::TripExpense, "ItemAmount", "Amount"},
    {&tables::TripRevenue, "RevenueKey", "Line Number"},
    {&tables::TripRevenue, "ItemCode", "Trip Code"},
    {&tables::TripRevenue, "ItemDesc", "Description"},
    {&tables::TripRevenue, "RevenueAmount", "Amount"},
    {&tables::TripDriver, "TripDriverNo", "Line Number"},
    {&tables::TripTrailer, "TripTrailerNo", "Line Number"},
    // fields of one name in many tables
    {nullptr, "TripKey", "Trip Number"},
    {nullptr, "TripID", "Trip ID"},
    {nullptr, "TruckID", "Tractor ID"},
    {nullptr, "TruckKey", "Tractor"},
    {nullptr, "TrailerID", "Trailer ID"},
    {nullptr, "TrailerKey", "Trailer"},
    {nullptr, "DriverKey", "Driver"},
    {nullptr, "StateID", "State"},
    {nullptr, "ItemDate", "Date"},
    {nullptr, "LogDate", "Log Date"},
    {nullptr, "TaxableMilesLoaded", "Miles Loaded"},
    {nullptr, "TaxableMilesEmpty", "Miles Empty"},
    {nullptr, "NonTaxableMilesLoaded", "NonTaxable Miles Loaded"},
    {nullptr, "NonTaxableMilesEmpty", "NonTaxable Miles Empty"},
    {nullptr, "OdometerReading", "Odometer Reading"},
    {nullptr, "Address1", "Address 1"},
    {nullptr, "Address2", "Address 2"},
    {nullptr, "Zip", "Zip"},
    {nullptr, "TaxYear", "Tax Year"},
    {nullptr, "TaxQuarter", "Quarter"},
    {nullptr, "EffectiveDate", "Effective Date"},
    {nullptr, "EffectiveDateEnd", "End Date"},
    {nullptr, "TaxRateSetNo", "Rate Set"},
    {nullptr, "TaxCalculationID", "Calculation ID"},
    {nullptr, "TruckCalculationID", "Calculation ID"},
    {nullptr, "CalculationDate", "Calculation Date"},
    {nullptr, "PostingCode", "Posting Code"},
    {nullptr, "SeqNo", "Sequence Number"},
    {nullptr, "DetailKey", "Line Number"},
    {nullptr, "ItemKey", "Line Number"},
    {nullptr, "ActiveFlag", "Active"},
    {nullptr, "GroupCode", "Group Code"},
    {nullptr, "CDLNumber", "CDL Number"},
    {nullptr, "LastName", "Last Name"},
    {nullptr, "FirstName", "First Name"},
    {nullptr, "MiddleName", "Middle Name"},
    {nullptr, "CDLExpireDate", "CDL Expire Date"},
};

// "zynItemCode.db", ":zyn:ZYNITEMCODE.DB", "/data/zynItemCode.db": "zynItemCode" for comparing.
QString bareName(const QString& table) {
    // The folder goes first, then an alias: ":zyn:ZYNITEMCODE.DB" has no slash, and its last part
    // after a colon is "ZYNITEMCODE.DB".
    QString name = table.section(u'/', -1).section(u':', -1);
    // Only the last extension is cut, and a name that starts with its only dot is left whole,
    // since cutting there would leave nothing. The letter case is kept; sameTable() ignores it.
    if (const qsizetype dot = name.lastIndexOf(u'.'); dot > 0) name.truncate(dot);
    return name;
}

// The second name must already have been through bareName(), because a path, alias or extension
// left on it would prevent the match.
bool sameTable(const tables::TableName& known, const QString& bare) {
    return bare.compare(known.sql(), Qt::CaseInsensitive) == 0;
}

// A caption inside a sentence: a word in capitals stays ("ID", "IFTA"), a
// capitalised word is lowered ("Tractor ID" "tractor ID").
QString inSentence(const QString& caption) {
    QStringList words = caption.split(u' ');
    for (QString& word : words) {
        const QString rest = word.mid(1);
        // A word is lowered only if everything after its first letter is already lower case. "IFTA
        // Acct. No." becomes "IFTA acct. no.", while "NonTaxable" stays because of its inner
        // capital. Single letters are left alone too.
        if (word.size() > 1 && word[0].isUpper() && rest.toLower() == rest) word[0] = word[0].toLower();
    }
    return words.join(u' ');
}

QString andList(const QStringList& parts) {
    // value(0) gives an empty string for an empty list, where first() would not be allowed. Three
    // parts read "a, b and c", without a comma before "and".
    if (parts.size() <= 1) return parts.value(0);
    return QStringList(parts.mid(0, parts.size() - 1)).join(QStringLiteral(", ")) + QStringLiteral(" and ") +
           parts.last();
}

// What a field that refused a value takes, as "is not ..." and "Enter ..." say it.
QString takes(const QString& what) {
    // These are the exact type phrases the refusal carries in its "what" text. A phrase not listed
    // here simply gets "a " in front, so one that starts with a vowel sound needs a line of its
    // own.
    if (what == QLatin1String("integer value")) return QStringLiteral("a whole number");
    if (what == QLatin1String("logical value")) return QStringLiteral("yes or no");
    if (what == QLatin1String("date or time")) return QStringLiteral("a date");
    return QStringLiteral("a ") + what;
}

}  // namespace

// Gives a stored value as it reads inside a sentence, such as "is now blank" for null or "is now
// Yes" for a true flag. Dates take the long form the user interface uses. It knows nothing of the
// field; FieldWords::value() adds that.
QString valueWords(const db::Value& v) {
    switch (v.kind()) {
    case db::Value::Kind::Null: return QStringLiteral("blank");
    case db::Value::Kind::Bool: return v.toBool() ? QStringLiteral("Yes") : QStringLiteral("No");
    case db::Value::Kind::Date: return ui::longDate(v.toDate());
    default: return v.toString();
    }
}

// Takes over the labels and display functions of a form's fields, so that messages name a field
// and its value as the form does.
FieldWords::FieldWords(const std::vector<ui::ShownField>& shown) {
    for (const ui::ShownField& f : shown) {
        setLabel(f.field, f.label);
        setShows(f.field, f.shows);
    }
}

// Keys are stored in lower case and looked up the same way, so the case of a field name does not
// matter, just as in fieldCaption(). A new lookup has to lower its key as well.
void FieldWords::setLabel(const QString& field, const QString& label) { m_labels.insert(field.toLower(), label); }

void FieldWords::setShows(const QString& field, Shows shows) { m_shows.insert(field.toLower(), std::move(shows)); }

QString FieldWords::label(const QString& table, const QString& field) const {
    const QString label = m_labels.value(field.toLower());
    // An empty label counts as none, so a field the form shows without a label still gets its
    // general caption.
    return label.isEmpty() ? fieldCaption(table, field) : label;
}

QString FieldWords::value(const QString& field, const db::Value& value) const {
    const auto shows = m_shows.constFind(field.toLower());
    // The entry can exist and hold an empty function, which must not be called, so both cases fall
    // back to the general wording of the value.
    if (shows == m_shows.cend() || !*shows) return valueWords(value);
    const QString text = (*shows)(value);
    // A display text of nothing but spaces would leave a hole in the sentence, so it reads
    // "blank". Any other text is passed on untrimmed.
    return text.trimmed().isEmpty() ? QStringLiteral("blank") : text;
}

// Finds the name a form shows in place of a stored key, and returns an empty string when there is
// no such name. A state stored as "TX" and shown as "Texas" gives "Texas"; shown as "TX" it gives
// nothing, since repeating the key would tell the reader no more. Both sides are trimmed before
// they are compared.
QString FieldWords::listedName(const QString& field, const db::Value& value) const {
    const auto shows = m_shows.constFind(field.toLower());
    if (shows == m_shows.cend() || !*shows) return QString();
    const QString text = (*shows)(value).trimmed();
    return text == value.toString().trimmed() ? QString() : text;
}

// Names the missing record the way the form shows it, if it can. That takes a sentence pattern in
// shownRecord, a first field with its value, and a listed name that differs from the stored one;
// if one of these is lacking, the refusal's own record texts are returned unchanged. The name
// replaces the whole list with a single entry.
QStringList recordsAsShown(const db::Refusal& gone, const FieldWords& words) {
    // The emptiness tests also guard the first() calls below, which need a list with at least one
    // element.
    if (gone.shownRecord.isEmpty() || gone.fields.isEmpty() || gone.values.isEmpty()) return gone.records;
    const QString name = words.listedName(gone.fields.first(), db::Value(gone.values.first()));
    return name.isEmpty() ? gone.records : QStringList{gone.shownRecord.arg(name)};
}

// The two phrases are the keys to press for keeping and for dropping the changes. They must fit
// into sentence(), which here reads "press Save again to keep them, or Cancel to drop them".
RetryWords RetryWords::saveAgain() { return {QStringLiteral("press Save again"), QStringLiteral("Cancel")}; }

// For grids, where a row is saved on leaving it and there is no Save button to name.
RetryWords RetryWords::leaveRowAgain() { return {QStringLiteral("leave the row again"), QStringLiteral("press Esc")}; }

// "them" refers to the changes, so the text before this phrase has to mention them, as
// rowChangedText() does.
QString RetryWords::sentence() const { return keep + QStringLiteral(" to keep them, or ") + drop + QStringLiteral(" to drop them"); }

// "Another user changed this driver while you were editing it: Address 1 is
// now 77 PINE RD. ..."; a field this clerk changed too adds what was typed.
QString rowChangedText(const db::Refusal& r, const FieldWords& words, const RetryWords& retry) {
    const QString one = tableWords(r.table).one;
    QStringList parts;
    // Each changed field becomes one part, for example "Address 1 is now 77 PINE RD (you typed 79
    // PINE RD)". The bracket appears only if the refusal carries a typed value for that field.
    // andList() later joins the parts.
    for (const db::Refusal::ChangedField& c : r.changes) {
        QString part = words.label(r.table, c.field) + QStringLiteral(" is now ") + words.value(c.field, c.stored);
        if (c.typed) part += QStringLiteral(" (you typed ") + words.value(c.field, *c.typed) + u')';
        parts << part;
    }
    // A refused deletion has no typed changes to keep or drop, so it gets its own sentence and
    // uses the removeAgain phrase in place of sentence().
    if (r.deleting)
        return QStringLiteral("Another user changed this %1 while it was shown: %2. It was not deleted. The %1 now "
                              "shows what is stored: %3 to delete it.")
            .arg(one, andList(parts), retry.removeAgain);
    // All three texts go into one arg() call, which fills the places in a single pass. With
    // chained calls, a "%1" inside a stored value would be taken for a place to fill.
    return QStringLiteral("Another user changed this %1 while you were editing it: %2. Your changes were not saved. "
                          "The %1 now shows what is stored, with your changes on top: %3.")
        .arg(one, andList(parts), retry.sentence());
}

// For a row that was itself deleted. If the row still exists and a record it refers to is gone,
// text() uses referenceGoneText() instead.
QString rowGoneText(const QString& table) {
    return QStringLiteral("The %1 being edited is no longer in the data set; another user may have deleted it. The "
                          "change was not saved.")
        .arg(tableWords(table).one);
}

// Accepts a table name with or without folder, alias and extension, in upper or lower case, since
// bareName() and sameTable() even these out. The result is ready for the middle of a sentence.
TableWords tableWords(const QString& table) {
    const QString bare = bareName(table);
    for (const TableEntry& e : Tables)
        if (sameTable(e.table, bare)) return {QString::fromLatin1(e.one), QString::fromLatin1(e.many)};
    // Nothing here can form a plural for an unlisted table, so the same words serve for one row
    // and for many.
    const QString words = inSentence(db::nameWords(bare));
    return {words, words};
}

// Looks for the table's own caption first, then for the general one, then makes words from the
// field name. "TruckKey" is "Tractor Number" in the tractor table but "Tractor" in the mileage
// lines, which have no entry of their own for it. The result keeps its capitals, as on a label;
// text() lowers it with inSentence().
QString fieldCaption(const QString& table, const QString& field) {
    const QString bare = bareName(table);
    for (const CaptionEntry& e : Captions)
        if (e.table && sameTable(*e.table, bare) && field.compare(QLatin1String(e.field), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(e.caption);
    for (const CaptionEntry& e : Captions)
        if (!e.table && field.compare(QLatin1String(e.field), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(e.caption);
    return db::nameWords(field);
}

QString ClerkWording::text(const db::Refusal& r) const {
    QStringList captions;
    for (const QString& field : r.fields)
        captions << inSentence(fieldCaption(r.table, field));
    // value(0) yields an empty string when the refusal names no field or value, so these two lines
    // hold for each kind of refusal.
    const QString first = captions.value(0);
    const QString value = r.values.value(0);
    const TableWords words = tableWords(r.table);
    switch (r.kind) {
    case db::Refusal::Kind::Duplicate: {
        // "The trip code TOLL (code category V) already exists. Enter another code."
        QStringList others;
        // Starts at 1 because the first value is already in the sentence as the record's name. The
        // remaining parts of the key follow in brackets, each caption with the value at the same
        // position; a missing value is left empty.
        for (qsizetype i = 1; i < captions.size(); ++i)
            others << captions[i] + u' ' + r.values.value(i);
        QString text = QStringLiteral("The ") + words.one + u' ' + value;
        if (!others.isEmpty()) text += QStringLiteral(" (") + others.join(QStringLiteral(", ")) + u')';
        return text + QStringLiteral(" already exists. Enter another ") + first + u'.';
    }
    // Several fields can be blank at once: "The driver cannot be saved without its last name and
    // first name. Enter them first."
    case db::Refusal::Kind::Blank:
        return QStringLiteral("The %1 cannot be saved without its %2. Enter %3 first.")
            .arg(words.one, andList(captions), captions.size() > 1 ? QStringLiteral("them") : QStringLiteral("it"));
    case db::Refusal::Kind::TooLong:
        return QStringLiteral("The %1 can hold no more than %2 characters; \"%3\" has %4.")
            .arg(first)
            .arg(r.limit)
            .arg(value)
            .arg(value.size());
    case db::Refusal::Kind::NotValid:
        // %2 stands twice in the pattern and both places get the same phrase: "abc" is not a whole
        // number. Enter a whole number for the quarter.
        return QStringLiteral("\"%1\" is not %2. Enter %2 for the %3.").arg(value, takes(r.what), first);
    case db::Refusal::Kind::OutOfRange:
        // A leading minus means the value fell below the lower end of the range, so the advice is
        // a larger number; without it the value was too big and a smaller one is asked for.
        return QStringLiteral("The %1 cannot hold %2. Enter a %3 number.")
            .arg(first, value, value.startsWith(u'-') ? QStringLiteral("larger") : QStringLiteral("smaller"));
    case db::Refusal::Kind::Gone:
        // The referenced text tells the two cases apart: if it is set, the missing record is one
        // this row points to; if it is empty, the row itself is gone.
        if (!r.referenced.isEmpty())
            return referenceGoneText(r.records, r.onWhat, r.next);
        return rowGoneText(r.table);
    case db::Refusal::Kind::Changed:
        // No form is known here, so the words and the retry phrases are the default arguments
        // declared for rowChangedText(). A form with its own labels calls that function directly.
        return rowChangedText(r);
    }
    // A kind without a case above ends here and gets the database layer's wording, with the stored
    // names.
    return db::storedNamesText(r);
}

namespace {
// One constant object for the whole program, so the pointer handed to db::installRefusalWording()
// does not depend on the life of a scope.
const ClerkWording clerkWording;
}

// Keeps the wording that was installed before, which the call returns, for the destructor to put
// back.
ClerkWordingScope::ClerkWordingScope() : m_previous(db::installRefusalWording(&clerkWording)) {}

// Nested scopes must end in the reverse order of their start. If the outer one ended first, the
// inner one would later reinstall the wording the outer had already taken away.
ClerkWordingScope::~ClerkWordingScope() { db::installRefusalWording(m_previous); }

}  // namespace ledgrix::data
