#pragma once
#include "platform/db/value.h"

#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>
#include <utility>
#include <vector>

namespace ledgrix::db {

// The words of a stored name: "TaxRateSetNo" "Tax Rate Set No",
// "IFTASortOrder" "IFTA Sort Order", "StateID" "State ID".
QString nameWords(const QString& name);

// A row or a value the engine refused, told by what it is about so that the
// program can say it in its own words: the stored table by its file name,
// the fields by their stored names, the values as text.
struct Refusal {
    enum class Kind {
        Duplicate,   // the values of `fields` are already used by another row
        Blank,       // every field of the primary key `fields` is blank
        TooLong,     // `values[0]` has more than `limit` characters
        NotValid,    // `values[0]` is not a `what` ("number", "date or time", ...)
        OutOfRange,  // `values[0]` is a whole number outside the field's range
        Gone,        // the row being edited was deleted meanwhile (by another program), or, with
                     // `referenced`, a record the row names (`records`)
        Changed,     // another program changed the row meanwhile: `changes`; nothing was written
    };
    // A field another program changed while this one edited (or showed) the
    // row: its stored name, the value it holds now and, when this program
    // changed the field too, the value it would have written.
    struct ChangedField {
        QString field;
        Value stored;
        std::optional<Value> typed;
    };
    Kind kind = Kind::Duplicate;
    QString table;  // empty when the refusal came without a table (a query's field)
    QStringList fields;
    QStringList values;
    int limit = 0;
    QString what;
    std::vector<ChangedField> changes;
    bool deleting = false;  // Changed: the row was to be deleted, not saved
    // Gone of a record the row names: the file name of its table, the record
    // as the clerk names it ("Route I70W"), what the clerk was working on
    // ("segment") and what the screen shows now or how to go on. A record
    // the row names by a key the clerk never reads: `fields` and `values`
    // hold that key as the row names it, and `shownRecord` ("Tractor %1")
    // names the record by the text a form showed for it.
    QString referenced{};
    QStringList records{};
    QString onWhat{};
    QString next{};
    QString shownRecord{};
};

// Says a refusal in the clerk's words. The program installs one that knows its
// tables and the captions of their fields; without one the engine's default
// wording names tables and fields as stored.
class RefusalWording {
public:
    virtual ~RefusalWording() = default;
    virtual QString text(const Refusal& refusal) const = 0;
};
// Not owned; nullptr puts the default wording back. Returns the one replaced.
const RefusalWording* installRefusalWording(const RefusalWording* wording);
// The refusal in the words of the installed wording.
QString refusalText(const Refusal& refusal);
// The refusal as the engine names it, tables and fields as stored: the text
// the log keeps.
QString storedNamesText(const Refusal& refusal);

// Any failure of the storage engine. `code` is SQLite's extended result code
// when SQLite reported it, else 0.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message, int code = 0)
        : std::runtime_error(message.toStdString()), m_message(message), m_engineText(message), m_code(code) {}
    // A failure the clerk reads in words (`message`), with the engine's own
    // text for the log.
    DbError(const QString& message, const QString& engineText, int code)
        : std::runtime_error(engineText.toStdString()), m_message(message), m_engineText(engineText), m_code(code) {}
    // A refused row or value: message() says it in the clerk's words,
    // engineText() as the engine found it (for the log).
    DbError(const Refusal& refusal, const QString& engineText, int code = 0)
        : std::runtime_error(engineText.toStdString()), m_message(refusalText(refusal)), m_engineText(engineText),
          m_code(code), m_refusal(refusal) {}
    const QString& message() const { return m_message; }
    const QString& engineText() const { return m_engineText; }
    int code() const { return m_code; }
    const std::optional<Refusal>& refusal() const { return m_refusal; }

private:
    QString m_message;
    QString m_engineText;
    int m_code;
    std::optional<Refusal> m_refusal;
};

// A value does not fit its field (alpha too long, text in a number field), or
// a primary key is blank.
class FieldValueError : public DbError {
public:
    using DbError::DbError;
};

// A post or delete found the row changed by another program since the edit
// began (or since it was shown): nothing was written, and the dataset now
// holds the stored row (with the edit's own changes on top while editing).
class RowChanged : public DbError {
public:
    using DbError::DbError;
};

// A post, edit or delete found the row deleted by another program since the
// edit began (or since it was shown): nothing was written. Its refusal is
// Refusal::Kind::Gone, naming the table.
class RowGone : public DbError {
public:
    using DbError::DbError;
};

// A data set that must not be opened from here as things stand, because
// programs sharing it this way would damage it (a network drive whose locks
// do not work, a shared data set opened through the local disk): message()
// says why and what to do instead. Trying again changes nothing.
class OpenRefused : public DbError {
public:
    using DbError::DbError;
};

// A data set held by another program in a way this one cannot share it (on
// a network drive, open in write-ahead mode on the computer that holds the
// folder): message() says so and what to do. It carries SQLite's busy code:
// the data set opens once that program closes it.
class HeldElsewhere : public DbError {
public:
    using DbError::DbError;
};

// A post or insert broke a unique index ("Key violation").
class KeyViolation : public DbError {
public:
    using DbError::DbError;
};

// Writes the engine's own text of a refusal the clerk is about to read to the
// program's log (category "ledgrix.db").
void logRefusal(const DbError& error);

// What the clerk reads of a failure: a storage failure in its clerk's words
// (the engine's text goes to the log when they differ), anything else as it
// was raised.
QString clerkText(const std::exception& error);

// What the clerk reads where the data set's file is damaged.
QString damagedDataSetText();
// What the clerk reads where another program holds the data set in
// `directory` past the busy timeout: "The data set in <dir> is in use by
// another program. Try again in a moment."
QString inUseText(const QString& directory);

// Silent abort: thrown by a Before event handler to cancel the operation
// without any message. The dataset swallows it and stays as it was. A
// before-post rule that refuses a field's value (after telling the user)
// names that field, so that the control showing it can take the focus.
class Abort : public std::exception {
public:
    Abort() = default;
    explicit Abort(QString field) : m_field(std::move(field)) {}
    const char* what() const noexcept override { return "Operation aborted"; }
    const QString& field() const { return m_field; }

private:
    QString m_field;
};

}  // namespace ledgrix::db
