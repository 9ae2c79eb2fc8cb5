/*
 * Creates the dialog's two widgets in its constructor, a Close button with a status bar beneath
 * it, and leaves their deletion to Qt parenting.
 */
#include "entry/edit_state.h"

#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace ledgrix::entry {

TEditState::TEditState(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("EditState"));
    setWindowTitle(QStringLiteral("Edit State Tax"));
    auto* layout = new QVBoxLayout(this);
    auto* closeBtn = new QPushButton(QStringLiteral("&Close"), this);
    closeBtn->setObjectName(QStringLiteral("closeBtn"));
    // Closing reports Rejected to a modal caller, the same result Escape gives.
    connect(closeBtn, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(closeBtn);
    StateAgencyStatusBar = new QStatusBar(this);
    StateAgencyStatusBar->setObjectName(QStringLiteral("StateAgencyStatusBar"));
    layout->addWidget(StateAgencyStatusBar);
}

TEditState::~TEditState() = default;

}  // namespace ledgrix::entry
