#pragma once
#include <QString>
#include <stdexcept>

namespace ledgrix::db {

// Any failure of the storage engine. `code` is SQLite's extended result code
// when SQLite reported it, else 0.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message, int code = 0)
        : std::runtime_error(message.toStdString()), m_message(message), m_code(code) {}
    const QString& message() const { return m_message; }
    int code() const { return m_code; }

private:
    QString m_message;
    int m_code;
};

// A value does not fit its field (alpha too long, text in a number field).
class FieldValueError : public DbError {
public:
    using DbError::DbError;
};

// A post or insert broke a unique index ("Key violation").
class KeyViolation : public DbError {
public:
    using DbError::DbError;
};

// Silent abort: thrown by a Before event handler to cancel the operation
// without any message. The dataset swallows it and stays as it was.
class Abort : public std::exception {
public:
    const char* what() const noexcept override { return "Operation aborted"; }
};

}  // namespace ledgrix::db
