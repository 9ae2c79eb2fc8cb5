/*
 * Shows the program's tables in a grid, read-only until unlocked. The viewer object holds the open
 * table, its lock state and its current index; the dialog passes user actions to it and then
 * redraws labels and buttons from what it reports. The grid and both navigators point at the
 * viewer's table, so they are detached before that table is replaced, closed or destroyed. Every
 * way of closing that goes through done() also closes the table.
 */
#include "shell/view_data_tables.h"

#include "platform/db/session.h"
#include "platform/ui/control_helpers.h"
#include "platform/ui/dataset_model.h"
#include "platform/ui/dataset_navigator.h"
#include "platform/ui/message_service.h"
#include "shell/set_access_code.h"
#include "shell/unlock_table.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStatusBar>
#include <QKeySequence>
#include <QToolButton>
#include <QVBoxLayout>

namespace ledgrix::shell {

using Nav = ui::DatasetNavigator::Button;

// The viewer gets askAccess() as a callback, so it can request the code without knowing about
// dialogs.
TViewDataTables::TViewDataTables(QWidget* owner)
    : QDialog(owner), m_viewer([this] { return askAccess(); }) {
    setObjectName(QStringLiteral("ViewDataTables"));
    ui::actOnOwnKeyReleases(*this);
    setWindowTitle(QStringLiteral("ViewDataTables"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                   | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    auto* outer = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    outer->addLayout(body, 1);

    auto* left = new QVBoxLayout;
    tableList = new QListWidget(this);
    tableList->setObjectName(QStringLiteral("tableList"));
    openBtn = new QPushButton(QStringLiteral("&Open Table"), this);
    openBtn->setObjectName(QStringLiteral("openBtn"));
    lockBtn = new QPushButton(QStringLiteral("&Unlock Table"), this);
    lockBtn->setObjectName(QStringLiteral("lockBtn"));
    closeBtn = new QPushButton(QStringLiteral("&Close"), this);
    closeBtn->setObjectName(QStringLiteral("closeBtn"));
    codeBtn = new QPushButton(QStringLiteral("&Access Code..."), this);
    codeBtn->setObjectName(QStringLiteral("codeBtn"));
    sortBtn = new QToolButton(this);
    sortBtn->setObjectName(QStringLiteral("sortBtn"));
    sortBtn->setText(QStringLiteral("Sort"));
    sortBtn->setStatusTip(QStringLiteral("Cycle through the various sort indexes for this table"));
    DBNavigator1 = new ui::DatasetNavigator(this);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    // Moving and refreshing sit on one navigator and editing on the other, so locking can disable
    // editNav as a whole while browsing still works.
    DBNavigator1->setVisibleButtons(ui::DatasetNavigator::moveButtons() | Nav::Refresh);
    editNav = new ui::DatasetNavigator(this);
    editNav->setObjectName(QStringLiteral("editNav"));
    editNav->setVisibleButtons(ui::DatasetNavigator::Buttons(Nav::Insert) | Nav::Delete | Nav::Edit | Nav::Post
                               | Nav::Cancel);
    // The navigators' buttons take no focus: each is reached by Alt and a
    // letter no caption of the dialog marks, told in its hint.
    const std::pair<ui::DatasetNavigator*, std::pair<Nav, char>> navigatorKeys[] = {
        {DBNavigator1, {Nav::First, 'F'}}, {DBNavigator1, {Nav::Prior, 'P'}}, {DBNavigator1, {Nav::Next, 'N'}},
        {DBNavigator1, {Nav::Last, 'L'}},  {DBNavigator1, {Nav::Refresh, 'R'}}, {editNav, {Nav::Insert, 'I'}},
        {editNav, {Nav::Delete, 'D'}},     {editNav, {Nav::Edit, 'E'}},         {editNav, {Nav::Post, 'T'}},
        {editNav, {Nav::Cancel, 'X'}}};
    for (const auto& [navigator, key] : navigatorKeys) {
        QToolButton* button = navigator->button(key.first);
        // Qt's key codes for A to Z equal the upper-case character codes, so 'F' converts directly
        // to Qt::Key_F.
        const QKeySequence chord(Qt::ALT | Qt::Key(key.second));
        button->setShortcut(chord);
        // Built from the button's own status tip before that tip is overwritten below, so the
        // chord is appended just once, for example " (Alt+F)".
        const QString hint = button->statusTip() + QStringLiteral(" (") + chord.toString(QKeySequence::NativeText) + u')';
        button->setToolTip(hint);
        button->setStatusTip(hint);
    }
    left->addWidget(tableList, 1);
    left->addWidget(openBtn);
    left->addWidget(lockBtn);
    left->addWidget(closeBtn);
    left->addWidget(codeBtn);
    left->addWidget(sortBtn);
    left->addWidget(DBNavigator1);
    left->addWidget(editNav);
    body->addLayout(left);

    auto* right = new QVBoxLayout;
    tableGrid = new ui::DatasetGrid(this);
    tableGrid->setObjectName(QStringLiteral("tableGrid"));
    tableGrid->setMinimumSize(560, 320);
    right->addWidget(tableGrid, 1);
    auto* info = new QHBoxLayout;
    auto* labels = new QFormLayout;
    auto makeLabel = [this](const char* name) {
        auto* label = new QLabel(this);
        label->setObjectName(QString::fromLatin1(name));
        return label;
    };
    tableNameLabel = makeLabel("tableNameLabel");
    numRecLabel = makeLabel("numRecLabel");
    numIndexLabel = makeLabel("numIndexLabel");
    currentIdxLabel = makeLabel("currentIdxLabel");
    idxFieldsLabel = makeLabel("idxFieldsLabel");
    labels->addRow(QStringLiteral("Table name :"), tableNameLabel);
    labels->addRow(QStringLiteral("Number of records :"), numRecLabel);
    labels->addRow(QStringLiteral("Number of indexes :"), numIndexLabel);
    labels->addRow(QStringLiteral("Current index :"), currentIdxLabel);
    labels->addRow(QStringLiteral("Indexed fields :"), idxFieldsLabel);
    info->addLayout(labels, 1);
    StatusLabel = makeLabel("StatusLabel");
    QFont big = StatusLabel->font();
    big.setPointSize(big.pointSize() * 2);
    big.setBold(true);
    StatusLabel->setFont(big);
    info->addWidget(StatusLabel);
    right->addLayout(info);
    body->addLayout(right, 1);

    ViewTablesStatusBar = new QStatusBar(this);
    ViewTablesStatusBar->setObjectName(QStringLiteral("ViewTablesStatusBar"));
    outer->addWidget(ViewTablesStatusBar);

    connect(openBtn, &QPushButton::clicked, this, &TViewDataTables::openBtnClick);
    // The lambda drops the clicked item, since openBtnClick() takes the list's current item
    // itself.
    connect(tableList, &QListWidget::itemDoubleClicked, this, [this] { openBtnClick(); });
    connect(lockBtn, &QPushButton::clicked, this, &TViewDataTables::lockBtnClick);
    connect(codeBtn, &QPushButton::clicked, this, &TViewDataTables::codeBtnClick);
    connect(sortBtn, &QToolButton::clicked, this, &TViewDataTables::sortBtnClick);
    // QDialog::reject() ends in the virtual done(), so Close also runs FormClose().
    connect(closeBtn, &QPushButton::clicked, this, &QDialog::reject);
}

// Members are destroyed before the QDialog base deletes its child widgets, so without this the
// widgets would outlive the table they point at.
TViewDataTables::~TViewDataTables() {
    // The grid and navigators watch the viewer's table, which goes first.
    tableGrid->setDataset(nullptr);
    DBNavigator1->setDataset(nullptr);
    editNav->setDataset(nullptr);
}

// Starts from a locked state with nothing open: the viewer is reset, editing is off and the list
// is refilled from viewerTables().
void TViewDataTables::FormActivate() {
    m_viewer.reset();
    tableGrid->setEditable(false);
    editNav->setEnabled(false);
    tableList->clear();
    for (const auto& table : viewerTables())
        tableList->addItem(table.first);
    ui::showLinesWhole(*tableList);
}

void TViewDataTables::openBtnClick() {
    const QListWidgetItem* item = tableList->currentItem();
    // The selection is checked as well as the current item, because clearSelection() in
    // FormClose() can leave an item current but unselected. Such an item counts as no choice and
    // gives an empty name.
    const QString name = item && item->isSelected() ? item->text() : QString();
    // Detached before openTable(), which may replace the table the three widgets are showing.
    tableGrid->setDataset(nullptr);
    DBNavigator1->setDataset(nullptr);
    editNav->setDataset(nullptr);
    // With an empty name that does not open, the handler returns with the widgets detached and the
    // labels as they were. With a chosen name that does not open, the widgets stay detached too,
    // but the labels are refreshed from the viewer.
    const bool opened = m_viewer.openTable(name);
    if (opened) {
        tableGrid->setDataset(&m_viewer.viewTable());
        DBNavigator1->setDataset(&m_viewer.viewTable());
        editNav->setDataset(&m_viewer.viewTable());
        tableGrid->setFocus();
    } else if (name.isEmpty()) {
        return;
    }
    showLockState();
    tableNameLabel->setText(m_viewer.tableNameText());
    numRecLabel->setText(m_viewer.recordCountText());
    numIndexLabel->setText(m_viewer.indexCountText());
    showIndex();
}

// The new state is read back from the viewer instead of being assumed, so a toggle that did not go
// through leaves the dialog showing the state still in force. The grid has a model to reload only
// when one is set.
void TViewDataTables::lockBtnClick() {
    m_viewer.toggleLock();
    showLockState();
    if (tableGrid->datasetModel())
        tableGrid->datasetModel()->reload();
}

// The viewer picks the next index; the grid then repaints its rows and the index labels follow.
void TViewDataTables::sortBtnClick() {
    m_viewer.cycleIndex();
    tableGrid->viewport()->update();
    showIndex();
}

// Editing is switched off and the widgets are detached before closeTable(), so none of them still
// points at the table when it closes. Clearing the list selection means that a table must be
// chosen again before Open does anything.
void TViewDataTables::FormClose() {
    editNav->setEnabled(false);
    tableGrid->setEditable(false);
    tableGrid->setDataset(nullptr);
    DBNavigator1->setDataset(nullptr);
    editNav->setDataset(nullptr);
    m_viewer.closeTable();
    tableNameLabel->clear();
    numRecLabel->clear();
    numIndexLabel->clear();
    tableList->clearSelection();
}

// Accepting and rejecting a QDialog both end here, so the cleanup sits in one place. It runs
// before the base class hides the dialog and reports the result.
void TViewDataTables::done(int result) {
    FormClose();
    QDialog::done(result);
}

// The code object is built anew for each request from the settings file of the default session.
// Only an accepted dialog gives true; Cancel and a wrong code both give false, the latter after
// its wait.
bool TViewDataTables::askAccess() {
    TUnlockTable unlock(ViewerAccessCode(ViewerAccessCode::settingsFileFor(db::defaultSession())), this);
    return ui::showModal(unlock, [&unlock] { return unlock.exec(); }) == QDialog::Accepted;
}

void TViewDataTables::codeBtnClick() {
    TSetAccessCode dialog(ViewerAccessCode(ViewerAccessCode::settingsFileFor(db::defaultSession())), this);
    ui::showModal(dialog, [&dialog] { return dialog.exec(); });
}

// Derives the grid's editability, the edit navigator, the button caption and the status text from
// the single flag in the viewer, so they cannot disagree. Call it after anything that may change
// the lock.
void TViewDataTables::showLockState() {
    const bool unlocked = m_viewer.unlocked();
    tableGrid->setEditable(unlocked);
    editNav->setEnabled(unlocked);
    lockBtn->setText(unlocked ? QStringLiteral("&Lock") : QStringLiteral("&Unlock"));
    StatusLabel->setText(unlocked ? QStringLiteral("Unlocked") : QStringLiteral("Locked"));
    // "Locked" in the palette's own text colour, readable on any theme.
    StatusLabel->setStyleSheet(unlocked ? QStringLiteral("color: red;") : QString());
}

void TViewDataTables::showIndex() {
    currentIdxLabel->setText(m_viewer.currentIndexText());
    idxFieldsLabel->setText(m_viewer.indexFieldsText());
}

void TViewDataTables::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored. Skipping them, and any show once m_activated is set, keeps FormActivate() from
    // resetting the viewer under an open table.
    if (!m_activated && !event->spontaneous()) {
        m_activated = true;
        FormActivate();
    }
}

void TViewDataTables::keyReleaseEvent(QKeyEvent* event) {
    // Escape goes through the Close button, and so takes the same path through reject() and
    // done(). Other keys keep the default handling.
    if (event->key() == Qt::Key_Escape)
        closeBtn->click();
    else
        QDialog::keyReleaseEvent(event);
}

}  // namespace ledgrix::shell
