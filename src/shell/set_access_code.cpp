/*
 * Sets or replaces a stored access code, from a dialog or from a terminal. Both ways end in the
 * same rule, AccessCodeChange::apply, whose outcome is turned into the user's sentence by text().
 * The dialog asks for the current code to be checked; the terminal way does not, and it takes its
 * input through a SecretReader, so the prompts and the storing do not depend on a real terminal.
 */
#include "shell/set_access_code.h"

#include "platform/ui/message_service.h"
#include "shell/unlock_table.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>
#include <iostream>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace ledgrix::shell {

namespace {

const QString Caption = QStringLiteral("Viewer Access Code");

QLineEdit* secretEdit(QWidget* parent, const char* name) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setEchoMode(QLineEdit::Password);
    return edit;
}

// Turns the terminal's echo off for its lifetime (nothing when stdin is no terminal).
class EchoOff {
public:
    EchoOff() {
        // The saved settings count only when both calls succeed; otherwise the destructor has
        // nothing valid to put back and does nothing.
        m_terminal = ::isatty(STDIN_FILENO) == 1 && ::tcgetattr(STDIN_FILENO, &m_saved) == 0;
        if (m_terminal) {
            termios quiet = m_saved;
            // Only the echo bit is cleared, so line editing such as backspace still works.
            // TCSAFLUSH also drops input typed before the switch, which had been echoed.
            quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
            ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
        }
    }
    ~EchoOff() {
        if (m_terminal)
            ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &m_saved);
    }
    // A copy would restore the terminal a second time, possibly while another reader has echo off.
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;
    bool terminal() const { return m_terminal; }

private:
    termios m_saved{};
    bool m_terminal = false;
};

}  // namespace

// The order of the checks decides the outcome: a wrong current code is counted and reported even
// when the new code is empty too, and an empty new code gives EmptyNew whatever the confirmation
// holds. A right current code is reported to accessAttempts() even if the new one is then refused.
AccessCodeChange::Outcome AccessCodeChange::apply(ViewerAccessCode& code, bool checkCurrent, const QString& current,
                                                  const QString& newCode, const QString& confirmation) {
    if (checkCurrent && code.isSet()) {
        if (!code.accepts(current)) {
            accessAttempts().wrongCode();
            return Outcome::WrongCurrent;
        }
        accessAttempts().rightCode();
    }
    if (newCode.isEmpty())
        return Outcome::EmptyNew;
    if (newCode != confirmation)
        return Outcome::Mismatch;
    return code.store(newCode) ? Outcome::Stored : Outcome::NotWritten;
}

QString AccessCodeChange::text(Outcome outcome) {
    switch (outcome) {
    case Outcome::Stored: return QStringLiteral("The access code is stored.");
    case Outcome::WrongCurrent: return QStringLiteral("The current access code is not correct.");
    case Outcome::EmptyNew: return QStringLiteral("Type the new access code.");
    case Outcome::Mismatch: return QStringLiteral("The new access code and its confirmation differ.");
    case Outcome::NotWritten: return QStringLiteral("The access code could not be stored.");
    }
    // Reached only by a value that is no enumerator.
    return {};
}

TSetAccessCode::TSetAccessCode(ViewerAccessCode code, QWidget* owner) : QDialog(owner), m_code(std::move(code)) {
    setObjectName(QStringLiteral("SetAccessCode"));
    setWindowTitle(Caption);
    auto* layout = new QVBoxLayout(this);
    auto* fields = new QFormLayout;
    CurrentCode = secretEdit(this, "CurrentCode");
    NewCode = secretEdit(this, "NewCode");
    ConfirmCode = secretEdit(this, "ConfirmCode");
    CurrentCode->setEnabled(m_code.isSet());
    fields->addRow(QStringLiteral("C&urrent code:"), CurrentCode);
    fields->addRow(QStringLiteral("&New code:"), NewCode);
    fields->addRow(QStringLiteral("Con&firm new code:"), ConfirmCode);
    layout->addLayout(fields);
    addOkCancel(*this, *layout, OKBtn, CancelBtn);
    connect(OKBtn, &QPushButton::clicked, this, &TSetAccessCode::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, [this] {
        clearCodes();
        reject();
    });
}

// Covers closings that bypass the Cancel button, such as Escape. The fields are child widgets,
// which ~QWidget deletes after this body, so they still exist here.
TSetAccessCode::~TSetAccessCode() { clearCodes(); }

void TSetAccessCode::clearCodes() {
    for (QLineEdit* edit : {CurrentCode, NewCode, ConfirmCode})
        edit->clear();
}

void TSetAccessCode::OKBtnClick() {
    OKBtn->setEnabled(false);
    const AccessCodeChange::Outcome outcome =
        AccessCodeChange::apply(m_code, true, CurrentCode->text(), NewCode->text(), ConfirmCode->text());
    OKBtn->setEnabled(true);
    if (outcome == AccessCodeChange::Outcome::Stored) {
        clearCodes();
        ui::showInformation(AccessCodeChange::text(outcome), Caption);
        accept();
        return;
    }
    ui::showError(AccessCodeChange::text(outcome), Caption);
    // Only the entries at fault are emptied: after a wrong current code the new code and its
    // confirmation stay, after any other failure the current code stays.
    if (outcome == AccessCodeChange::Outcome::WrongCurrent) {
        CurrentCode->clear();
        CurrentCode->setFocus();
    } else {
        NewCode->clear();
        ConfirmCode->clear();
        NewCode->setFocus();
    }
}

SecretReader terminalSecretReader() {
    return [](const QString& prompt) -> std::optional<QString> {
        std::fputs(prompt.toLocal8Bit().constData(), stderr);
        std::fflush(stderr);
        std::string line;
        bool read = false;
        {
            EchoOff quiet;
            read = static_cast<bool>(std::getline(std::cin, line));
            // The user's Enter is not echoed either, so without this the next output would
            // continue on the prompt's line.
            if (quiet.terminal())
                std::fputs("\n", stderr);
        }
        // A last line without a newline still counts as read, and a bare Enter gives an empty
        // string, not nullopt.
        if (!read)
            return std::nullopt;
        return QString::fromLocal8Bit(line.data(), static_cast<qsizetype>(line.size()));
    };
}

int setAccessCodeFromTerminal(ViewerAccessCode& code, const SecretReader& read,
                              const std::function<void(const QString&)>& say) {
    const std::optional<QString> first = read(QStringLiteral("New viewer access code: "));
    // The second prompt is skipped when the first read met the end of input. Two bare Enters pass
    // the test below and end as EmptyNew, exit code 1; "abc" then "abd" ends as Mismatch, also 1.
    const std::optional<QString> second = first ? read(QStringLiteral("Type it again: ")) : std::nullopt;
    if (!first || !second) {
        say(QStringLiteral("No access code was stored."));
        return 1;
    }
    const AccessCodeChange::Outcome outcome = AccessCodeChange::apply(code, false, QString(), *first, *second);
    say(AccessCodeChange::text(outcome));
    return outcome == AccessCodeChange::Outcome::Stored ? 0 : 1;
}

}  // namespace ledgrix::shell
