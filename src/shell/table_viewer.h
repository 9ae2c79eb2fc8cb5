#pragma once
// The raw table viewer's logic: the fixed list of viewable tables, the viewer
// table that opens locked (every write refused) and, once the viewer access
// code is accepted, unlocked for editing; and the cycle through its indexes.
//
// The access code is a setting of the installation (ViewerAccessCode); the
// program carries no value for it. Without a stored code no one can unlock.

#include "platform/db/dataset.h"

#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace ledgrix::db {
class Session;
}

namespace ledgrix::shell {

// Display name and table file, in list order.
using ViewerTable = std::pair<QString, QString>;
const std::vector<ViewerTable>& viewerTables();
// The file of a display name, compared upper-cased; nullopt without a pair.
std::optional<QString> viewerTableFile(const QString& displayName);

// The viewer access code as the installation keeps it: a random 16-byte salt
// and the PBKDF2-HMAC-SHA256 key of the code (DefaultIterations rounds, the
// count stored beside the key) in an INI file beside the engine configuration
// ("viewer.ini"), readable by its owner only (0600). The code itself is never
// stored, shown or logged. A code that an earlier version kept (a one-round
// SHA-256 digest, AccessCodeDigest) stays the code: it is checked in that
// form and kept in the current one once it has been typed right.
class ViewerAccessCode {
public:
    static constexpr int DefaultIterations = 600000;

    explicit ViewerAccessCode(QString settingsFile);
    // The file beside the session's configuration file.
    static QString settingsFileFor(const db::Session& session);

    bool isSet() const;
    // Exact comparison: case and every character count. False when none is set.
    bool matches(const QString& typed) const;
    // matches(), and a right code kept in the earlier form is stored anew.
    bool accepts(const QString& typed);
    // Stores a new code (an empty code removes the setting); false when the
    // file cannot be written.
    bool store(const QString& code);

private:
    QString m_file;
};

// Wrong access codes of this run, for all viewers: after the n-th wrong code
// in a row the caller waits 2^(n-1) seconds, at most 32; a right code starts
// the count again. The wait is a replaceable function so that tests do not
// sleep; the program's wait keeps the event loop running.
class AccessAttempts {
public:
    using Wait = std::function<void(std::chrono::milliseconds)>;

    // Counts a wrong code and waits its delay a second at a time, telling
    // `secondLeft` the whole seconds still to wait before each one.
    void wrongCode(const std::function<void(int secondsLeft)>& secondLeft = {});
    void rightCode() { m_wrong = 0; }
    int wrongInARow() const { return m_wrong; }
    // The delay after `wrong` wrong codes in a row.
    static std::chrono::milliseconds delayAfter(int wrong);
    // Replaces the wait; an empty function restores the program's.
    void setWait(Wait wait) { m_wait = std::move(wait); }

private:
    int m_wrong = 0;
    Wait m_wait;
};
AccessAttempts& accessAttempts();

class TableViewer {
public:
    // `askAccess` shows the access dialog; true when it accepted the code.
    explicit TableViewer(std::function<bool()> askAccess);
    ~TableViewer();
    TableViewer(const TableViewer&) = delete;
    TableViewer& operator=(const TableViewer&) = delete;

    db::Table& viewTable() { return m_table; }

    // Dialog opened: locked, access not accepted.
    void reset();
    // Opens the table of a display name read-only. An empty name or one without
    // a pair shows its box and leaves the table closed; an engine error shows
    // the engine's message. True when the table is open.
    bool openTable(const QString& displayName);
    // Unlocks (asking for the access code unless accepted since the last Lock)
    // or locks the open table; "Access Denied" when the code is refused.
    void toggleLock();
    // Next index (back to the primary after the last one).
    void cycleIndex();
    // Closes the table and forgets its index and database.
    void closeTable();

    bool unlocked() const { return m_unlocked; }
    bool accessAccepted() const { return m_accessAccepted; }
    int indexCount() const { return m_indexCount; }
    int indexPosition() const { return m_indexPosition; }

    // Label texts.
    QString tableNameText() const;
    QString recordCountText() const;
    QString indexCountText() const;
    QString currentIndexText() const;   // index name + "[" + position + "]"
    QString indexFieldsText() const;    // "[" + fields + "]"

private:
    void reopen();
    void applyIndex();

    std::function<bool()> m_askAccess;
    db::Table m_table{QStringLiteral("viewTable"), QString(), QString()};
    std::vector<db::IndexDef> m_indexes;
    bool m_unlocked = false;
    bool m_accessAccepted = false;
    int m_indexCount = 0;
    int m_indexPosition = 0;
};

}  // namespace ledgrix::shell
