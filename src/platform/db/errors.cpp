/*
 * Turns failures of the storage engine into text that can be shown, and throws engine errors in
 * that form. A Refusal goes through refusalText to the installed wording, or to the built-in one
 * that uses table and field names as stored. A raw SQLite code goes through throwEngineError,
 * which swaps in plain words for a few known causes and keeps the engine's text beside them. At
 * the catching end clerkText picks the message to show and logs the engine's text where the two
 * differ.
 */
#include "platform/db/errors.h"

#include "platform/db/db_int.h"

#include <QDir>
#include <QLoggingCategory>

namespace ledgrix::db {

namespace {

Q_LOGGING_CATEGORY(engineLog, "ledgrix.db")

// The engine's own wording: tables and fields as stored.
class StoredNames final : public RefusalWording {
public:
    QString text(const Refusal& r) const override {
        // value(0) gives an empty string when the list is empty, so a refusal that carries no
        // fields or values still formats.
        const QString value = r.values.value(0);
        const QString field = r.fields.value(0);
        switch (r.kind) {
        case Refusal::Kind::Duplicate: {
            QStringList parts;
            for (qsizetype i = 0; i < r.fields.size(); ++i)
                parts << r.fields[i] + QStringLiteral(" '") + r.values.value(i) + u'\'';
            // Both texts go into one arg call, which substitutes in a single pass: a stored value
            // that itself contains "%2" is shown as it is. A two-field key reads like "TruckKey
            // '7' with TruckId 'A'".
            return QStringLiteral("%1 is already used by another row of %2. Enter a value not in use.")
                .arg(parts.join(QStringLiteral(" with ")), r.table);
        }
        case Refusal::Kind::Blank:
            return QStringLiteral("Field value required: the key of %1 (%2) cannot be blank")
                .arg(r.table, r.fields.join(QStringLiteral(", ")));
        case Refusal::Kind::TooLong:
            return QStringLiteral("Value too long for field %1 (max %2)").arg(field).arg(r.limit);
        case Refusal::Kind::NotValid:
            return QStringLiteral("'%1' is not a valid %2 for field %3").arg(value, r.what, field);
        case Refusal::Kind::OutOfRange:
            return QStringLiteral("Value %1 out of range for field %2").arg(value, field);
        case Refusal::Kind::Gone:
            // Gone covers two cases: with `referenced` set, the row names a record missing from
            // another table; otherwise the edited row itself is missing.
            if (!r.referenced.isEmpty())
                return QStringLiteral("A row of %1 names %2, which %3 no longer holds; nothing was written")
                    .arg(r.table, r.records.join(QStringLiteral(", ")), r.referenced);
            return QStringLiteral("The row being edited in %1 no longer exists").arg(r.table);
        case Refusal::Kind::Changed: {
            QStringList parts;
            for (const Refusal::ChangedField& c : r.changes)
                parts << c.field + QStringLiteral(" '") + c.stored.toString() + u'\'';
            return QStringLiteral("The row %1 in %2 was changed by another program (%3); nothing was written")
                .arg(r.deleting ? QStringLiteral("to delete") : QStringLiteral("being edited"), r.table,
                     parts.join(QStringLiteral(", ")));
        }
        }
        return QString();
    }
};

const StoredNames storedNames;
// Not owned: an installed wording must outlive its use here. Null selects storedNames.
const RefusalWording* installed = nullptr;

// What the clerk reads where a write found the data set's disk full.
QString diskFullText() {
    return QStringLiteral("The disk that holds the data set is full, so this could not be saved. Make room on the "
                          "disk and try again.");
}

// A write of the data set the program began without its write lock (see
// onCommit): undone, as a change that could not be saved.
QString unguardedWriteText() {
    return QStringLiteral("The change was not saved: the program wrote it without first taking the data set for "
                          "writing, so nothing of it was kept.");
}

}  // namespace

QString nameWords(const QString& fieldName) {
    QString title;
    for (qsizetype i = 0; i < fieldName.size(); ++i) {
        const QChar c = fieldName[i];
        if (c == u'_') {
            title += u' ';
            continue;
        }
        if (i > 0 && c.isUpper()) {
            const QChar before = fieldName[i - 1];
            // Ends a run of capitals before its last letter when a lower-case one follows:
            // "VATRate" gives "VAT Rate", as R follows T and precedes a. An underscore has already
            // added its space and is neither lower-case nor a digit, so "Trip_Date" gets one
            // space.
            const bool wordAfterCapitals =
                before.isUpper() && i + 1 < fieldName.size() && fieldName[i + 1].isLower();
            if (before.isLower() || before.isDigit() || wordAfterCapitals)
                title += u' ';
        }
        title += c;
    }
    return title;
}

const RefusalWording* installRefusalWording(const RefusalWording* wording) {
    // The caller gets the earlier wording back so that it can reinstall it later.
    const RefusalWording* previous = installed;
    installed = wording;
    return previous;
}

QString refusalText(const Refusal& refusal) {
    return (installed ? installed : &storedNames)->text(refusal);
}

QString storedNamesText(const Refusal& refusal) { return storedNames.text(refusal); }

void logRefusal(const DbError& error) {
    qCInfo(engineLog).noquote() << error.engineText();
}

bool detail::isDamageCode(int code) {
    // Extended codes keep the primary code in the low byte: 267 & 0xff is 11, SQLITE_CORRUPT.
    const int primary = code & 0xff;
    return primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB;
}

QString inUseText(const QString& directory) {
    return QStringLiteral("The data set in %1 is in use by another program. Try again in a moment.")
        .arg(QDir::toNativeSeparators(directory));
}

QString damagedDataSetText() {
    return QStringLiteral("The data set is damaged, so this could not be done. Choose File > Repair Data Files to "
                          "repair it.");
}

void detail::throwEngineError(const QString& text, int code) {
    if (isDamageCode(code)) throw DbError(damagedDataSetText(), text, code);
    if ((code & 0xff) == SQLITE_FULL) throw DbError(diskFullText(), text, code);
    // Compared whole, unlike the codes above: its low byte is plain SQLITE_CONSTRAINT, which
    // unique and other constraint failures share.
    if (code == SQLITE_CONSTRAINT_COMMITHOOK) throw DbError(unguardedWriteText(), text, code);
    throw DbError(text, code);
}

QString clerkText(const std::exception& error) {
    const auto* db = dynamic_cast<const DbError*>(&error);
    if (!db) return QString::fromUtf8(error.what());
    if (db->message() != db->engineText()) logRefusal(*db);
    return db->message();
}

}  // namespace ledgrix::db
