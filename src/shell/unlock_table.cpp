/*
 * Asks for an access code and turns the answer into the dialog's result. OK checks the typed text
 * against the code object and reports the outcome to the shared attempt counter, which runs the
 * wait after a wrong code. That wait ends before the dialog does, so the caller gets its rejection
 * only afterwards. The button row is built by a free function that other access dialogs can use
 * too.
 */
#include "shell/unlock_table.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ledgrix::shell {

// Both buttons are children of `dialog`, which deletes them; the caller gets them through `ok` and
// `cancel` and connects them itself.
void addOkCancel(QDialog& dialog, QBoxLayout& layout, QPushButton*& ok, QPushButton*& cancel) {
    auto* buttons = new QHBoxLayout;
    ok = new QPushButton(QStringLiteral("OK"), &dialog);
    ok->setObjectName(QStringLiteral("OKBtn"));
    ok->setDefault(true);
    cancel = new QPushButton(QStringLiteral("Cancel"), &dialog);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout.addLayout(buttons);
}

TUnlockTable::TUnlockTable(ViewerAccessCode code, QWidget* owner) : QDialog(owner), m_code(std::move(code)) {
    setObjectName(QStringLiteral("UnlockTable"));
    setWindowTitle(QStringLiteral("Password"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Enter password:"), this));
    Password = new QLineEdit(this);
    Password->setObjectName(QStringLiteral("Password"));
    Password->setEchoMode(QLineEdit::Password);
    layout->addWidget(Password);
    Message = new QLabel(this);
    Message->setObjectName(QStringLiteral("Message"));
    // Reserves the width of a message with a two-digit count, so the text fits when it first
    // appears.
    Message->setMinimumWidth(Message->fontMetrics().horizontalAdvance(waitText(32)));
    layout->addWidget(Message);
    addOkCancel(*this, *layout, OKBtn, CancelBtn);
    connect(OKBtn, &QPushButton::clicked, this, &TUnlockTable::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TUnlockTable::CancelBtnClick);
}

TUnlockTable::~TUnlockTable() = default;

void TUnlockTable::OKBtnClick() {
    const bool accepted = m_code.accepts(Password->text());
    // Emptied before the wait, so the wrong text does not stay in the field while the seconds run
    // down.
    Password->clear();
    if (accepted) {
        accessAttempts().rightCode();
    } else {
        // A growing wait after each wrong code, with the buttons off and the
        // seconds left shown.
        OKBtn->setEnabled(false);
        CancelBtn->setEnabled(false);
        // Returns when the wait is over; until then the callback rewrites the message for each
        // count it is given.
        accessAttempts().wrongCode([this](int secondsLeft) { Message->setText(waitText(secondsLeft)); });
        Message->clear();
        OKBtn->setEnabled(true);
        CancelBtn->setEnabled(true);
    }
    done(accepted ? QDialog::Accepted : QDialog::Rejected);
}

QString TUnlockTable::waitText(int secondsLeft) {
    return QStringLiteral("Wrong access code. You can try again in %1 %2.")
        .arg(secondsLeft)
        .arg(secondsLeft == 1 ? QStringLiteral("second") : QStringLiteral("seconds"));
}

void TUnlockTable::CancelBtnClick() {
    Password->clear();
    done(QDialog::Rejected);
}

}  // namespace ledgrix::shell
