/*
 * Assembles the dialog in its constructor from a Close button and, below it, a status bar, both
 * children of the dialog.
 */
#include "entry/edit_route.h"

#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace ledgrix::entry {

TEditRoute::TEditRoute(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("EditRoute"));
    setWindowTitle(QStringLiteral("Route Edit"));
    auto* layout = new QVBoxLayout(this);
    auto* closeBtn = new QPushButton(QStringLiteral("&Close"), this);
    closeBtn->setObjectName(QStringLiteral("closeBtn"));
    // reject() hides the dialog and sets the Rejected result; it does not by itself delete the
    // object.
    connect(closeBtn, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(closeBtn);
    RouteEditStatusBar = new QStatusBar(this);
    RouteEditStatusBar->setObjectName(QStringLiteral("RouteEditStatusBar"));
    layout->addWidget(RouteEditStatusBar);
}

TEditRoute::~TEditRoute() = default;

}  // namespace ledgrix::entry
