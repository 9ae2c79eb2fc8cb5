#pragma once
// gtest helper: installs a ScriptedMessageService for the scope of a test and,
// when the scope ends, reports each failure of the script (unexpected box,
// mismatch, expectation never met) as a gtest failure.
//
//   ScopedMessageScript script;
//   script.expect(ui::MessageKind::Confirmation, "Delete this trip?", ui::Answer::Yes);
//   ... code under test ...

#include "platform/ui/message_service.h"

#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <string>
#include <gtest/gtest.h>

namespace ledgrix::test {

class ScopedMessageScript {
public:
    ScopedMessageScript() = default;
    ~ScopedMessageScript() { reportFailures(); }
    ScopedMessageScript(const ScopedMessageScript&) = delete;
    ScopedMessageScript& operator=(const ScopedMessageScript&) = delete;

    ScopedMessageScript& expect(ui::MessageKind kind, const QString& text,
                                ui::Answer answer = ui::Answer::Ok) {
        m_service.expect(kind, text, answer);
        return *this;
    }
    ScopedMessageScript& expectModal(const QString& className, std::function<int(QObject&)> handler) {
        m_service.expectModal(className, std::move(handler));
        return *this;
    }

    // Reports the failures so far and forgets them with the log and any
    // expectations left (for a test that checks part way through).
    void verify() {
        reportFailures();
        m_service.clear();
    }

    ui::ScriptedMessageService& service() { return m_service; }
    const std::deque<QString>& log() const { return m_service.log(); }

private:
    void reportFailures() {
        const QStringList failures = m_service.failures();
        if (failures.isEmpty()) return;
        std::string seen;
        for (const QString& line : m_service.log()) seen += "\n  " + line.toStdString();
        if (seen.empty()) seen = " none";
        for (const QString& f : failures)
            ADD_FAILURE() << f.toStdString() << "\nBoxes shown:" << seen;
    }

    ui::ScriptedMessageService m_service;
};

}  // namespace ledgrix::test
