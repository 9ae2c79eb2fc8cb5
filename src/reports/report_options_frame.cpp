/*
 * Gives a report options dialog its Print and Close buttons and status bar and, for long runs, a
 * progress bar with a Stop button. print() passes the report body to runReport; during a run the
 * begin calls lock the buttons, the step calls move the bar, let events through and report a
 * requested stop, and endRun unlocks everything. m_running guards against a second run and against
 * closing, while m_printAvailable remembers whether Print may come back. An event filter on the
 * dialog handles Esc, closing and the access keys of group boxes.
 */
#include "reports/report_options_frame.h"
#include "platform/ui/status_bar_target.h"

#include "data/data_module.h"
#include "data/db_tools.h"
#include "data/zyn_alias.h"
#include "data/date_utils.h"
#include "platform/ui/check_tree.h"
#include "platform/ui/message_service.h"

#include <QDialog>
#include <QDir>
#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QKeySequence>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>
#include <vector>

namespace ledgrix::reports {

const QString PrintHint = QStringLiteral("Prepare the report for viewing/printing");
const QString CloseHint = QStringLiteral("Return to main menu");
const QString StopHint = QStringLiteral("Stop report generation");
const QString NoTripsText = QStringLiteral(
    "No trips have been entered. Go to Actions->Enter Trips to enter trip information. \r\nDriver, tractor and "
    "trailer information must be entered before entering trip information.");

DateRange defaultQuarter(ledgrix::Date today, ledgrix::Date lastTripDate) {
    using data::TdateUtils;
    // With calendar quarters and today 10 May, the previous quarter ends on 31 March. A last trip
    // on 20 November is older, so its own quarter, October to December, is offered; one on 15
    // April gives January to March. An empty trip date also gives the previous quarter.
    if (!lastTripDate.isEmpty() && TdateUtils::PreviousQuarterEnd(today) >= lastTripDate)
        return {TdateUtils::QuarterStart(lastTripDate), TdateUtils::QuarterEnd(lastTripDate)};
    return {TdateUtils::PreviousQuarterStart(today), TdateUtils::PreviousQuarterEnd(today)};
}

DateRange defaultQuarter() {
    return defaultQuarter(ui::dateFormat().today(), data::zynDataModule().GetLastTripDate());
}

ReportOptionsFrame::ReportOptionsFrame(QDialog& dialog, LongRun longRun) : QObject(&dialog), m_dialog(dialog) {
    m_printBtn = new QPushButton(QStringLiteral("&Print"), &dialog);
    m_printBtn->setObjectName(QStringLiteral("printBtn"));
    m_printBtn->setStatusTip(PrintHint);
    m_printBtn->setDefault(true);
    m_printBtn->setAutoDefault(true);
    m_closeBtn = new QPushButton(QStringLiteral("&Close"), &dialog);
    m_closeBtn->setObjectName(QStringLiteral("closeBtn"));
    m_closeBtn->setStatusTip(CloseHint);
    // Without autoDefault, a focused Close button does not take the Enter key over from Print.
    m_closeBtn->setAutoDefault(false);
    connect(m_closeBtn, &QPushButton::clicked, &dialog, &QDialog::reject);
    m_statusBar = ui::newStatusBar(&dialog, QStringLiteral("StatusBar1"));

    // The progress bar and Stop button exist only for long runs, which is why the run methods test
    // their pointers before use.
    if (longRun == LongRun::Yes) {
        m_progressGroup = new QGroupBox(QStringLiteral("Progress "), &dialog);
        auto* row = new QHBoxLayout(m_progressGroup);
        m_progress = new QProgressBar(m_progressGroup);
        m_progress->setObjectName(QStringLiteral("prog"));
        m_progress->setMinimum(0);
        m_progress->setValue(0);
        m_abortBtn = new QPushButton(QStringLiteral("St&op"), m_progressGroup);
        m_abortBtn->setObjectName(QStringLiteral("abortBtn"));
        m_abortBtn->setStatusTip(StopHint);
        m_abortBtn->setAutoDefault(false);
        m_abortBtn->setEnabled(false);
        connect(m_abortBtn, &QPushButton::clicked, this, [this] { abortBtnClick(); });
        row->addWidget(m_progress, 1);
        row->addWidget(m_abortBtn);
    }
    dialog.installEventFilter(this);
}

ReportOptionsFrame::~ReportOptionsFrame() = default;

void ReportOptionsFrame::fixSize(int designedWidth, int designedHeight) {
    // The designed size is a lower bound for each side: a hint of 420 x 300 and a design of 400 x
    // 320 fix the dialog at 420 x 320.
    m_dialog.setFixedSize(m_dialog.sizeHint().expandedTo(QSize(designedWidth, designedHeight)));
}

void ReportOptionsFrame::layOut(QLayout* body, int designedWidth, int designedHeight) {
    // The dialog must not have a layout yet. The progress group is not placed here, so the body of
    // a long-run dialog has to contain it.
    auto* layout = new QVBoxLayout(&m_dialog);
    layout->addLayout(body, 1);
    layout->addLayout(takeButtonRow());
    layout->addWidget(m_statusBar);
    fixSize(designedWidth, designedHeight);
}

QHBoxLayout* optionColumns(QLayout* left, QLayout* right, WideColumn wide) {
    auto* body = new QHBoxLayout;
    body->addLayout(left, wide == WideColumn::Left ? 1 : 0);
    body->addLayout(right, wide == WideColumn::Right ? 1 : 0);
    return body;
}

QHBoxLayout* optionColumns(QWidget* left, QLayout* right, WideColumn wide) {
    auto* body = new QHBoxLayout;
    body->addWidget(left, wide == WideColumn::Left ? 1 : 0);
    body->addLayout(right, wide == WideColumn::Right ? 1 : 0);
    return body;
}

void showRows(QAbstractItemView& view, int rows) {
    int rowHeight = 0;
    int heading = 0;
    if (auto* table = qobject_cast<QTableView*>(&view)) {
        rowHeight = table->verticalHeader()->defaultSectionSize();
        // isHidden() asks whether the header itself was hidden, so it also works before the dialog
        // is shown, when isVisible() would still be false.
        if (!table->horizontalHeader()->isHidden())
            heading = table->horizontalHeader()->sizeHint().height();
    } else {
        // A row of text beside a check box, as the view lays its items out.
        QStyleOptionViewItem item;
        // Measuring a sample item gives a row height even while the view is empty; a real first
        // row can only raise it.
        item.initFrom(&view);
        item.features = QStyleOptionViewItem::HasDisplay | QStyleOptionViewItem::HasCheckIndicator;
        item.text = QStringLiteral("0");
        rowHeight = view.style()->sizeFromContents(QStyle::CT_ItemViewItem, &item, QSize(), &view).height();
        if (view.model() && view.model()->rowCount() > 0)
            rowHeight = std::max(rowHeight, view.sizeHintForRow(0));
        if (auto* tree = qobject_cast<QTreeView*>(&view); tree && !tree->isHeaderHidden())
            heading = tree->header()->sizeHint().height();
    }
    // Room for the scroll bar is counted unless it is switched off, so a bar that appears later
    // does not cover the last row.
    const int scrollBar = view.horizontalScrollBarPolicy() == Qt::ScrollBarAlwaysOff
                              ? 0
                              : view.style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, &view);
    // For example, a frame of 1, a heading of 24, 10 rows of 20 and a scroll bar of 16 give 2 + 24
    // + 200 + 16 = 242.
    view.setMinimumHeight(2 * view.frameWidth() + heading + rows * rowHeight + scrollBar);
}

void ReportOptionsFrame::setCloseHandler(std::function<void()> close) {
    // Drops every connection from Close to the dialog, whether the default reject or an earlier
    // handler. The new handler uses the dialog as its context, so a later call can find and
    // replace it the same way.
    disconnect(m_closeBtn, nullptr, &m_dialog, nullptr);
    connect(m_closeBtn, &QPushButton::clicked, &m_dialog, std::move(close));
}

QHBoxLayout* ReportOptionsFrame::takeButtonRow() {
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(m_printBtn);
    row->addWidget(m_closeBtn);
    return row;
}

bool ReportOptionsFrame::print(const std::function<void(ReportRun&)>& body) {
    // The step calls process events, so another print request can arrive in the middle of a run;
    // it is refused here.
    if (m_running)
        return false;
    return runReport(this, body);
}

void ReportOptionsFrame::showNoTrips(std::initializer_list<QWidget*> alsoDisable) {
    ui::showInformation(NoTripsText);
    for (QWidget* w : alsoDisable)
        if (w)
            w->setEnabled(false);
    // Going through setPrintAvailable also records the state, so a later endRun does not switch
    // Print back on.
    setPrintAvailable(false);
}

void ReportOptionsFrame::followTree(ui::CheckTree& tree, std::initializer_list<QWidget*> alsoEnable) {
    // The widget list is copied into a vector because an initializer_list's array does not outlive
    // the call, while the lambda runs at each refill. The widgets must live as long as the
    // connection, which ends with the tree or this frame.
    connect(&tree, &ui::CheckTree::refilled, this, [this, &tree, buttons = std::vector<QWidget*>(alsoEnable)] {
        const bool any = tree.nodeCount() > 0;
        for (QWidget* w : buttons)
            if (w)
                w->setEnabled(any);
        setPrintAvailable(any);
    });
}

void ReportOptionsFrame::setPrintAvailable(bool available) {
    // The wish is stored even during a run, when the button stays disabled; endRun then applies
    // the latest value.
    m_printAvailable = available;
    m_printBtn->setEnabled(available && !m_running);
}

void ReportOptionsFrame::beginRun() {
    m_running = true;
    m_printBtn->setEnabled(false);
}

void ReportOptionsFrame::beginItems(int count) {
    m_stopRequested = false;
    m_longRunning = true;
    m_printBtn->setEnabled(false);
    // Disabling Close also turns off Esc, which works by clicking it.
    m_closeBtn->setEnabled(false);
    if (m_abortBtn)
        m_abortBtn->setEnabled(true);
    if (m_progress) {
        // A negative count becomes 0, and a QProgressBar whose minimum and maximum are both 0
        // shows a busy indicator.
        m_progress->setMaximum(std::max(count, 0));
        m_progress->setValue(m_progress->minimum());
    }
}

bool ReportOptionsFrame::stepItem() {
    // More steps than beginItems announced leave the bar at its maximum.
    if (m_progress && m_progress->value() < m_progress->maximum())
        m_progress->setValue(m_progress->value() + 1);
    // A click on Stop is delivered here, so the flag must be read after this call.
    ui::processEvents();
    if (!m_stopRequested)
        return false;
    // Clearing the flag makes one request count once: if the caller decides to go on, the next
    // step returns false again.
    m_stopRequested = false;
    return true;
}

void ReportOptionsFrame::beginPages() {
    beginItems(0);  // a bar of unknown length until the first rows tell
    ui::processEvents();
}

bool ReportOptionsFrame::stepPage(int done, int total) {
    // Every 32nd row: often enough for a live window, rarely enough to cost nothing.
    if (done % 32 != 0 && done != total)
        return false;
    if (m_progress) {
        // The maximum is set at each update because beginPages starts without a total; while the
        // total is 0 the bar stays busy.
        m_progress->setMaximum(std::max(total, 0));
        if (total > 0)
            m_progress->setValue(std::min(done, total));
    }
    ui::processEvents();
    if (!m_stopRequested)
        return false;
    m_stopRequested = false;
    return true;
}

void ReportOptionsFrame::resetProgress() {
    if (m_progress)
        m_progress->setValue(m_progress->minimum());
}

void ReportOptionsFrame::endRun() {
    m_stopRequested = false;
    m_longRunning = false;
    m_running = false;
    if (m_abortBtn)
        m_abortBtn->setEnabled(false);
    m_closeBtn->setEnabled(true);
    // Print returns only if setPrintAvailable last allowed it, possibly during the run.
    m_printBtn->setEnabled(m_printAvailable);
}

namespace {

bool takesTab(const QWidget* w) {
    // A widget with a focus proxy is left out because its focus goes to the proxy.
    return (w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled() && !w->focusProxy();
}

// Where Tab enters `group`: its checked radio button, else the control of the
// group whose forerunner in the Tab chain stands outside the group.
QWidget* firstControl(const QGroupBox& group) {
    // findChildren follows the object tree, not the Tab order, so the loop below has to consult
    // the focus chain.
    const QList<QWidget*> inside = group.findChildren<QWidget*>();
    for (QWidget* w : inside)
        if (auto* radio = qobject_cast<QRadioButton*>(w); radio && radio->isChecked() && takesTab(radio))
            return radio;
    QWidget* first = nullptr;
    for (QWidget* w : inside) {
        if (!takesTab(w))
            continue;
        first = first ? first : w;
        QWidget* before = w->previousInFocusChain();
        // Steps back over widgets Tab would skip. If w is the only stop, the walk returns to w
        // itself and ends. For a chain X, A, B with only A and B in the group, B's forerunner A is
        // inside and A's forerunner X is outside, so A is chosen.
        while (before != w && !takesTab(before))
            before = before->previousInFocusChain();
        if (!group.isAncestorOf(before))
            return w;
    }
    // Reached when no forerunner lies outside, as when the group holds all the Tab stops; null if
    // nothing in it takes Tab.
    return first;
}

}  // namespace

void ReportOptionsFrame::watchGroupKeys() {
    // Checkable groups are left to QGroupBox, whose access key toggles their check box.
    for (QGroupBox* group : m_dialog.findChildren<QGroupBox*>())
        if (!group->isCheckable() && !QKeySequence::mnemonic(group->title()).isEmpty())
            group->installEventFilter(this);
}

bool ReportOptionsFrame::eventFilter(QObject* watched, QEvent* event) {
    if (auto* group = qobject_cast<QGroupBox*>(watched)) {
        // The group title's access key moves the focus to the group's first control.
        if (event->type() != QEvent::Shortcut)
            return false;
        if (QWidget* first = firstControl(*group))
            first->setFocus(Qt::ShortcutFocusReason);
        // Consumed even when no control was found, so QGroupBox does not move the focus itself.
        return true;
    }
    if (watched != &m_dialog)
        return false;
    // Waiting for the first show lets the dialog create its group boxes after this frame; groups
    // added later are not watched.
    if (event->type() == QEvent::Show && !m_groupKeysWatched) {
        m_groupKeysWatched = true;
        watchGroupKeys();
    } else if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            // Esc clicks Close; while a run keeps Close disabled it does nothing.
            if (m_closeBtn->isEnabled())
                m_closeBtn->click();
            // Esc is consumed in both cases, because QDialog would answer it with reject(),
            // bypassing the disabled button and a handler set by setCloseHandler.
            return true;
        }
    } else if (event->type() == QEvent::KeyRelease && m_nameKey != NameKey::None) {
        auto* key = static_cast<QKeyEvent*>(event);
        const bool ctrl = key->modifiers().testFlag(Qt::ControlModifier);
        // CtrlW needs Ctrl held and the plain setting needs it up. The modifiers are those at the
        // release of W, so letting go of Ctrl first counts as a plain W.
        const bool matches = key->key() == Qt::Key_W &&
                             (m_nameKey == NameKey::WithOrWithoutCtrl || (m_nameKey == NameKey::CtrlW) == ctrl);
        if (matches) {
            m_statusBar->showMessage(m_dialog.objectName());
            return true;
        }
    } else if (event->type() == QEvent::Close && m_running) {
        // A run in progress keeps its dialog open.
        event->ignore();
        return true;
    }
    return false;
}

QString workTablePrefix() {
    // The closing slash lets a file name be appended directly; on Windows, C:\Data becomes
    // C:/Data/.
    return QDir::fromNativeSeparators(data::DBTools().GetAliasPath(data::zynAlias())) + QLatin1Char('/');
}

}  // namespace ledgrix::reports
