#include "shell/view_data_tables.h"

#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace ledgrix::shell {

TViewDataTables::TViewDataTables(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("ViewDataTables"));
    setWindowTitle(QStringLiteral("ViewDataTables"));
    auto* layout = new QVBoxLayout(this);
    auto* closeBtn = new QPushButton(QStringLiteral("&Close"), this);
    closeBtn->setObjectName(QStringLiteral("closeBtn"));
    connect(closeBtn, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(closeBtn);
    ViewTablesStatusBar = new QStatusBar(this);
    ViewTablesStatusBar->setObjectName(QStringLiteral("ViewTablesStatusBar"));
    layout->addWidget(ViewTablesStatusBar);
}

TViewDataTables::~TViewDataTables() = default;

}  // namespace ledgrix::shell
