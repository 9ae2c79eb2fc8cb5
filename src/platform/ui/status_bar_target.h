#pragma once
// A QStatusBar as a StatusTarget: the text shows as the bar's one message.
// The bar may go with its dialog before the target; the target then shows
// nothing.

#include "platform/ui/app_services.h"

#include <QPointer>
#include <QStatusBar>

namespace ledgrix::ui {

class StatusBarTarget final : public StatusTarget {
public:
    explicit StatusBarTarget(QStatusBar* bar = nullptr) : m_bar(bar) {}
    QStatusBar* bar() const { return m_bar; }
    void setBar(QStatusBar* bar) { m_bar = bar; }

    void showText(const QString& text) override;
    QString text() const override;

private:
    QPointer<QStatusBar> m_bar;
};

}  // namespace ledgrix::ui
