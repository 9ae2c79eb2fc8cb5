#pragma once
// The frame every report options dialog shares: the Print button (the default
// button), the Close button, the status bar and, for the dialogs that run
// long, the progress bar with its stop button. It runs Print through
// runReport(), keeps the dialog's buttons in their run and idle states, lets
// Esc click Close, moves the focus into a group box by the access key of its
// title (to the control Tab enters the group by), and writes the dialog's component name into the status bar
// on the W key where the dialog has that key.
//
// Also here: the default quarter a dialog with dates proposes, and the rule
// for a dialog that needs trips and finds none.

#include "platform/core/date.h"
#include "platform/ui/widget_fwd.h"
#include "reports/report_run.h"

#include <QObject>
#include <QString>
#include <functional>
#include <initializer_list>

class QAbstractItemView;
class QDialog;
class QHBoxLayout;
class QLayout;

namespace ledgrix::ui {
class CheckTree;
}

namespace ledgrix::reports {

extern const QString PrintHint;      // "Prepare the report for viewing/printing"
extern const QString CloseHint;      // "Return to main menu"
extern const QString StopHint;       // "Stop report generation"
extern const QString NoTripsText;    // the information box of a dialog that needs trips and finds none

struct DateRange {
    ledgrix::Date start;
    ledgrix::Date end;
    friend bool operator==(const DateRange&, const DateRange&) = default;
};

// The quarter of the latest trip when the quarter before today's ends on or
// after that trip's start date; otherwise the quarter before today's.
DateRange defaultQuarter(ledgrix::Date today, ledgrix::Date lastTripDate);
// The same with today from the date service and the latest trip of the trip table.
DateRange defaultQuarter();

// The body of a two-column options dialog: `left` beside `right`, the
// `wide` one taking the width to spare.
enum class WideColumn { Left, Right };
QHBoxLayout* optionColumns(QLayout* left, QLayout* right, WideColumn wide);
QHBoxLayout* optionColumns(QWidget* left, QLayout* right, WideColumn wide);

// The rows a list of stored sets (calculation sets, rate sets) shows at the
// least: the sets of a year, with room for a set calculated again.
inline constexpr int SetListRows = 8;
// Keeps `view` at least tall enough to show `rows` rows whole under its
// heading, with room for its horizontal scroll bar.
void showRows(QAbstractItemView& view, int rows);

class ReportOptionsFrame final : public QObject {
public:
    enum class LongRun { No, Yes };
    // Which key release writes the dialog's component name into the status bar.
    enum class NameKey { None, W, CtrlW, WithOrWithoutCtrl };

    // Creates the frame's controls as children of `dialog` (which lays them out).
    explicit ReportOptionsFrame(QDialog& dialog, LongRun longRun = LongRun::No);
    ~ReportOptionsFrame() override;

    QDialog& dialog() const { return m_dialog; }
    QPushButton* printBtn() const { return m_printBtn; }
    QPushButton* closeBtn() const { return m_closeBtn; }
    QStatusBar* statusBar() const { return m_statusBar; }
    QProgressBar* progressBar() const { return m_progress; }  // null without a long run
    QPushButton* abortBtn() const { return m_abortBtn; }      // null without a long run
    QGroupBox* progressGroup() const { return m_progressGroup; }  // "Progress ", holds bar and stop button

    // Print and Close side by side, for the dialog's layout.
    QHBoxLayout* takeButtonRow();

    void setNameKey(NameKey key) { m_nameKey = key; }

    // Close calls `close` in place of rejecting the dialog.
    void setCloseHandler(std::function<void()> close);

    // Lays the dialog out: `body` (taking the height to spare) over Print and
    // Close over the status bar, then fixes the size (fixSize).
    void layOut(QLayout* body, int designedWidth, int designedHeight);

    // Fixes the dialog's size at its designed size, grown where its layout
    // needs more so that no caption, button or check box is squeezed. Call
    // once the dialog's layout is complete.
    void fixSize(int designedWidth, int designedHeight);

    // Runs one Print (runReport with this frame). Ignored while a run is going on.
    bool print(const std::function<void(ReportRun&)>& body);
    bool running() const { return m_running; }

    // The stop button's click: only sets the stop flag.
    void abortBtnClick() { m_stopRequested = true; }
    bool stopRequested() const { return m_stopRequested; }

    // A dialog that needs trips and finds the trip table empty: the
    // information box, then Print and `alsoDisable` (All, None, Invert)
    // disabled. The dialog stays open.
    void showNoTrips(std::initializer_list<QWidget*> alsoDisable = {});

    // After each refill of `tree` (other programs saved), Print and
    // `alsoEnable` (All, None, Invert) are available while the tree has
    // nodes, and not while it has none, as when the dialog found nothing.
    void followTree(ui::CheckTree& tree, std::initializer_list<QWidget*> alsoEnable);

    // Print stays disabled after the run (no data to print).
    void setPrintAvailable(bool available);
    bool printAvailable() const { return m_printAvailable; }
    // The progress bar back at its start, as after a stopped run.
    void resetProgress();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class ReportRun;
    void beginRun();
    void beginItems(int count);
    bool stepItem();  // true when a stop was requested (the request is cleared)
    // Page building: the bar runs from 0 over `total` rows (-1: unknown, the
    // bar then shows activity) and Stop stays available.
    void beginPages();
    // `done` rows on pages; lets pending input run every 32 rows. True when a
    // stop was requested (the request is cleared).
    bool stepPage(int done, int total);
    void endRun();
    // The dialog's group boxes whose titles mark an access key (on its first show).
    void watchGroupKeys();

    QDialog& m_dialog;
    QPushButton* m_printBtn = nullptr;
    QPushButton* m_closeBtn = nullptr;
    QStatusBar* m_statusBar = nullptr;
    QGroupBox* m_progressGroup = nullptr;
    QProgressBar* m_progress = nullptr;
    QPushButton* m_abortBtn = nullptr;
    QHBoxLayout* m_buttonRow = nullptr;
    NameKey m_nameKey = NameKey::None;
    bool m_running = false;
    bool m_longRunning = false;
    bool m_stopRequested = false;
    bool m_printAvailable = true;
    bool m_groupKeysWatched = false;
};

// The directory of a report's work table: the data directory with a final separator.
QString workTablePrefix();

}  // namespace ledgrix::reports
