#include "shell/unlock_table.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ledgrix::shell {

TUnlockTable::TUnlockTable(ViewerAccessCode code, QWidget* owner) : QDialog(owner), m_code(std::move(code)) {
    setObjectName(QStringLiteral("UnlockTable"));
    setWindowTitle(QStringLiteral("Password"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Enter password:"), this));
    Password = new QLineEdit(this);
    Password->setObjectName(QStringLiteral("Password"));
    Password->setEchoMode(QLineEdit::Password);
    layout->addWidget(Password);
    auto* buttons = new QHBoxLayout;
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    buttons->addStretch(1);
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    layout->addLayout(buttons);
    connect(OKBtn, &QPushButton::clicked, this, &TUnlockTable::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TUnlockTable::CancelBtnClick);
}

TUnlockTable::~TUnlockTable() = default;

void TUnlockTable::OKBtnClick() {
    const bool accepted = m_code.matches(Password->text());
    Password->clear();
    done(accepted ? QDialog::Accepted : QDialog::Rejected);
}

void TUnlockTable::CancelBtnClick() {
    Password->clear();
    done(QDialog::Rejected);
}

}  // namespace ledgrix::shell
