#pragma once
// A QStatusBar as a StatusTarget: the text shows as the bar's one message.
// The bar may go with its dialog before the target; the target then shows
// nothing.

#include "platform/ui/app_services.h"

#include <QPointer>
#include <QStatusBar>

class QWidget;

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

// The status bar a control's hints belong in: the first one met among the
// children of the control and of each of its parents up to its window, so a
// control of a dialog reports to that dialog's own bar (or to the bar of the
// panel it sits on). Null when its window has no bar.
QStatusBar* ownStatusBar(QWidget* control);

// A dialog's status bar: one full line of text high whatever its layout
// grants, without a size grip.
QStatusBar* newStatusBar(QWidget* parent, const QString& objectName);

// Makes `bar` at least wide enough to show `text` whole on its one line (its
// window widens with it): for a window whose longest message is known.
void showWholeOnBar(QStatusBar& bar, const QString& text);

}  // namespace ledgrix::ui
