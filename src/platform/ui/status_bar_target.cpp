#include "platform/ui/status_bar_target.h"

#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace ledgrix::ui {

void StatusBarTarget::showText(const QString& text) {
    if (m_bar) m_bar->showMessage(text);
}

QString StatusBarTarget::text() const {
    return m_bar ? m_bar->currentMessage() : QString();
}

QStatusBar* ownStatusBar(QWidget* control) {
    for (QWidget* w = control; w; w = w->parentWidget()) {
        for (QObject* child : w->children())
            if (auto* bar = qobject_cast<QStatusBar*>(child))
                return bar;
        if (w->isWindow())
            break;
    }
    return nullptr;
}

QStatusBar* newStatusBar(QWidget* parent, const QString& objectName) {
    auto* bar = new QStatusBar(parent);
    bar->setObjectName(objectName);
    bar->setSizeGripEnabled(false);
    // A box layout short of room squeezes every row alike; the hint line keeps its height.
    const int frame = bar->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, bar);
    bar->setMinimumHeight(bar->fontMetrics().height() + 2 * frame + 4);
    bar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    return bar;
}

void showWholeOnBar(QStatusBar& bar, const QString& text) {
    // The bar draws its message inside its frame with a few pixels on each side.
    const int frame = bar.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &bar);
    bar.setMinimumWidth(std::max(bar.minimumWidth(), bar.fontMetrics().horizontalAdvance(text) + 2 * frame + 16));
}

}  // namespace ledgrix::ui
