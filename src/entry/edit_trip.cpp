/*
 * Fills the dialog in its constructor with a Close button over a status bar, arranged by a
 * vertical layout that belongs to the dialog.
 */
#include "entry/edit_trip.h"

#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace ledgrix::entry {

TEditTrip::TEditTrip(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("EditTrip"));
    setWindowTitle(QStringLiteral("Trip Edit"));
    auto* layout = new QVBoxLayout(this);
    auto* closeBtn = new QPushButton(QStringLiteral("&Close"), this);
    closeBtn->setObjectName(QStringLiteral("closeBtn"));
    // Both this button and Escape end in reject(), so a modal caller receives Rejected.
    connect(closeBtn, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(closeBtn);
    TripStatusBar = new QStatusBar(this);
    TripStatusBar->setObjectName(QStringLiteral("TripStatusBar"));
    layout->addWidget(TripStatusBar);
}

TEditTrip::~TEditTrip() = default;

}  // namespace ledgrix::entry
