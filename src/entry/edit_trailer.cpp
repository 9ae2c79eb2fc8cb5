#include "entry/edit_trailer.h"

#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace ledgrix::entry {

TEditTrailer::TEditTrailer(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("EditTrailer"));
    setWindowTitle(QStringLiteral("Trailer Edit"));
    auto* layout = new QVBoxLayout(this);
    auto* closeBtn = new QPushButton(QStringLiteral("&Close"), this);
    closeBtn->setObjectName(QStringLiteral("closeBtn"));
    connect(closeBtn, &QPushButton::clicked, this, &QDialog::reject);
    layout->addWidget(closeBtn);
    TrailerEditStatusBar = new QStatusBar(this);
    TrailerEditStatusBar->setObjectName(QStringLiteral("TrailerEditStatusBar"));
    layout->addWidget(TrailerEditStatusBar);
}

TEditTrailer::~TEditTrailer() = default;

}  // namespace ledgrix::entry
