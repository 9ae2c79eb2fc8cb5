#include "shell/backup_form.h"

#include <QPushButton>
#include <QVBoxLayout>

namespace ledgrix::shell {

TBackupForm::TBackupForm(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("BackupForm"));
    setWindowTitle(QStringLiteral("Backup"));
    auto* layout = new QVBoxLayout(this);
    auto* closeBtn = new QPushButton(QStringLiteral("&Close"), this);
    closeBtn->setObjectName(QStringLiteral("closeBtn"));
    connect(closeBtn, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(closeBtn);
}

TBackupForm::~TBackupForm() = default;

}  // namespace ledgrix::shell
