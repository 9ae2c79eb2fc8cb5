#include "platform/ui/status_bar_target.h"

namespace ledgrix::ui {

void StatusBarTarget::showText(const QString& text) {
    if (m_bar) m_bar->showMessage(text);
}

QString StatusBarTarget::text() const {
    return m_bar ? m_bar->currentMessage() : QString();
}

}  // namespace ledgrix::ui
