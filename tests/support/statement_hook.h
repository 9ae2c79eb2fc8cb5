#pragma once
// Statement hooks (db::setStatementStartHook) for one test: installed on
// construction, removed again on destruction.

#include "platform/db/database.h"

#include <QRegularExpression>
#include <QString>
#include <functional>
#include <utility>

namespace ledgrix::test {

struct ScopedStatementHook {
    explicit ScopedStatementHook(db::StatementStartHook hook) { db::setStatementStartHook(std::move(hook)); }
    ~ScopedStatementHook() { db::setStatementStartHook(nullptr); }
    ScopedStatementHook(const ScopedStatementHook&) = delete;
    ScopedStatementHook& operator=(const ScopedStatementHook&) = delete;
};

// Another clerk's save in the moment between the two reads of a screen's
// load: the read of the rows the screen starts from (its text begins with
// `baseRead`) and the read of the rows it shows, in whichever order they
// run. `save` runs once, as the second of the reads of `table` starts.
class SaveBetweenReads {
public:
    SaveBetweenReads(const QString& table, const QString& baseRead, std::function<void()> save)
        : m_table(QStringLiteral("\\b%1\\b").arg(table), QRegularExpression::CaseInsensitiveOption),
          m_baseRead(QLatin1Char('^') + QRegularExpression::escape(baseRead),
                     QRegularExpression::CaseInsensitiveOption),
          m_save(std::move(save)), m_hook([this](const QString& sql) { started(sql); }) {}

    bool saved() const { return m_saved; }

private:
    void started(const QString& sql) {
        if (m_saved || !m_table.match(sql).hasMatch())
            return;
        bool& read = m_baseRead.match(sql).hasMatch() ? m_baseReadSeen : m_shownReadSeen;
        if (!read && (m_baseReadSeen || m_shownReadSeen)) {
            m_saved = true;  // first: the save's own statements pass the hook too
            m_save();
        }
        read = true;
    }

    QRegularExpression m_table;
    QRegularExpression m_baseRead;
    std::function<void()> m_save;
    bool m_baseReadSeen = false;
    bool m_shownReadSeen = false;
    bool m_saved = false;
    ScopedStatementHook m_hook;
};

}  // namespace ledgrix::test
