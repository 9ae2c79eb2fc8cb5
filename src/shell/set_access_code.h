#pragma once
// Setting and changing the raw table viewer's access code: the rule shared by
// the administrator's dialog (reached from the viewer) and the command-line
// option, and the dialog itself. A stored code must be given before it is
// replaced (the dialog); the command line, run by the installation's owner at
// a terminal, sets a new one without it.

#include "shell/table_viewer.h"

#include <QDialog>
#include <QString>
#include <functional>
#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ledgrix::shell {

struct AccessCodeChange {
    enum class Outcome { Stored, WrongCurrent, EmptyNew, Mismatch, NotWritten };

    // Checks `current` when `checkCurrent` and a code is stored, then stores
    // `newCode` when it is not empty and equals `confirmation`. A wrong
    // current code counts as a wrong code (accessAttempts()).
    static Outcome apply(ViewerAccessCode& code, bool checkCurrent, const QString& current, const QString& newCode,
                         const QString& confirmation);
    // The user's text of an outcome.
    static QString text(Outcome outcome);
};

class TSetAccessCode : public QDialog {
    Q_OBJECT
public:
    explicit TSetAccessCode(ViewerAccessCode code, QWidget* owner = nullptr);
    ~TSetAccessCode() override;

    QLineEdit* CurrentCode = nullptr;  // enabled only while a code is stored
    QLineEdit* NewCode = nullptr;
    QLineEdit* ConfirmCode = nullptr;
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    // Stores the new code and closes (Accepted), or says what is wrong and stays open.
    void OKBtnClick();

private:
    void clearCodes();

    ViewerAccessCode m_code;
};

// Reads a secret line from the terminal: `prompt` is shown, nothing typed is
// echoed; nullopt at the end of input.
using SecretReader = std::function<std::optional<QString>(const QString& prompt)>;
// The terminal's reader (standard input with echo off when it is a terminal).
SecretReader terminalSecretReader();

// The command-line option: asks for the new code twice and stores it. Prints
// the outcome through `say`; the result is the program's exit code (0 stored).
int setAccessCodeFromTerminal(ViewerAccessCode& code, const SecretReader& read,
                              const std::function<void(const QString&)>& say);

}  // namespace ledgrix::shell
