#pragma once
// The program's message boxes and modal shows on screen: a QMessageBox with
// the kind's icon and the box's buttons, captioned with the application's
// title unless the box names its own caption; a modal show runs the dialog's
// own modal loop. When a box or a modal dialog closes, the window it was
// opened from is active again, its focus on the control that had it.

#include "platform/ui/message_service.h"

#include <memory>

class QMessageBox;
class QWidget;

namespace ledgrix::ui {

class WidgetMessageService final : public MessageService {
public:
    explicit WidgetMessageService(const QString& applicationTitle = QString());

    // Empty: the application's display name.
    QString applicationTitle() const;
    void setApplicationTitle(const QString& title) { m_title = title; }

    Answer show(const MessageBox& box) override;
    int showModal(QObject& dialog, const std::function<int()>& exec) override;

    // Line breaks as the program writes them ("\r\n", "\n\r") as plain "\n".
    static QString displayText(const QString& text);

private:
    // The box show() runs, before its buttons are named: each line of the
    // text shown whole, the box as wide as its longest line, not wrapped at
    // Qt's half-screen width. A line wider than the widest box the screen
    // allows is wrapped at a word (a word wider still, such as a long path, is
    // cut at a separator); the lines the text breaks stay lines.
    std::unique_ptr<QMessageBox> makeBox(const MessageBox& box, QWidget* parent) const;
    static void keepLinesWhole(QMessageBox& box);
    // Names the buttons of `mb`, runs it and gives the answer.
    static Answer showBox(const MessageBox& box, QMessageBox& mb);

    QString m_title;
};

// Makes a write that meets a data set locked by another program ask the
// "in use" warning with Retry (wait for the lock again) and Cancel (give the
// write up).
void offerRetryWhenBusy();

// For the running QApplication: installs a WidgetMessageService with this
// title, the hourglass cursor for BusyCursor and the event pump behind
// processEvents(), offers Retry when a write meets a busy data set, and lets
// no Alt chord without an access key type its letter. Call once after the
// QApplication exists.
WidgetMessageService& installWidgetServices(const QString& applicationTitle);

}  // namespace ledgrix::ui
