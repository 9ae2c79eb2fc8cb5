/*
 * Builds the Route tab of the mileage page and moves data between its grid and m_route, which
 * holds the rows. Picking a route fills m_route, and showRouteRows then copies every row into the
 * grid. An edited date goes back through routeDateEdited, and saving hands m_route the module's
 * current trip. The grid is only a view: whatever changes m_route has to be followed by
 * showRouteRows, or the screen keeps the old rows.
 */
#include "entry/trip/edit_trip_mileage_page.h"
#include "entry/trip/mileage_page_parts.h"

#include "data/data_module.h"
#include "platform/ui/app_services.h"
#include "platform/ui/control_helpers.h"
#include "platform/ui/dataset_model.h"
#include "platform/ui/date_texts.h"
#include "platform/ui/field_binding.h"
#include "platform/ui/field_text.h"
#include "platform/ui/message_service.h"
#include "platform/ui/status_bar_target.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QStatusBar>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTabBar>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>


namespace ledgrix::entry {

using namespace mileage_page;

namespace {

// The route grid's date cells take a date as the date boxes do: typed in full
// ("10212026", "10/21/2026", "10/21/26"), shown in the short date format. A
// text that is no full date is refused on Tab, Enter or leaving the cell: the
// box names it, and the editor keeps the text and the focus for correction.
class RouteDateDelegate final : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The validator limits the characters and the length only, so "99/99" can still be typed.
    // Whether the text is a date is decided in eventFilter and setModelData.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override {
        auto* edit = new QLineEdit(parent);
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9/.-]{0,10}")), edit));
        return edit;
    }
    // Writes a full date back in the short format, whichever way it was typed, and an empty text
    // as an empty cell. For other text the model stays untouched, so a commit that did not pass
    // through eventFilter's refusal cannot put a half-typed date in the grid.
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override {
        const QString text = static_cast<QLineEdit*>(editor)->text().trimmed();
        const std::optional<ledgrix::Date> date = ui::dateFormat().parseFullDate(text);
        if (text.isEmpty() || date)
            model->setData(index, date ? ui::shortDate(*date) : QString());
    }

protected:
    // Sees the editor's events before the editor does. While the error box is up, events pass
    // straight to the base class: the box takes the focus, and that FocusOut with the same bad
    // text would otherwise raise a second box.
    bool eventFilter(QObject* object, QEvent* event) override {
        auto* edit = qobject_cast<QLineEdit*>(object);
        if (!edit || m_refusing)
            return QStyledItemDelegate::eventFilter(object, event);
        bool leaving = false;
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            leaving = key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Return || key == Qt::Key_Enter;
        } else if (event->type() == QEvent::FocusOut) {
            // Switching to another program or opening a popup such as the context menu is not
            // leaving the cell, so a half-typed date brings no box then.
            const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
            leaving = reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason;
        }
        // An empty text may leave, which is how a date is cleared.
        const QString text = edit->text().trimmed();
        if (!leaving || text.isEmpty() || ui::dateFormat().parseFullDate(text))
            return QStyledItemDelegate::eventFilter(object, event);
        m_refusing = true;
        ui::showError(ui::invalidValueMessage(db::FieldType::Date, text, QStringLiteral("Date")));
        m_refusing = false;
        // The focus is still moving while FocusOut is handled, so the editor takes it back only
        // once the event loop runs again. With the editor as the timer's context, the call is
        // dropped if the editor is gone by then.
        if (event->type() == QEvent::FocusOut)
            QTimer::singleShot(0, edit, [edit] { edit->setFocus(); });
        // Swallowing the event keeps the base class from committing the text and closing the
        // editor.
        return true;
    }

private:
    bool m_refusing = false;  // its box is up
};

}  // namespace

// Creates the tab's widgets, connects them and shows the first rows. The Mileage tab widget must
// exist already, and showRouteRows comes last because it needs RouteSegGrid.
void MileagePage::buildRoutePage() {
    PageRouteScheme = new QWidget(Mileage);
    PageRouteScheme->setObjectName(QStringLiteral("PageRouteScheme"));
    Mileage->addTab(PageRouteScheme, QStringLiteral("Route"));
    auto* box = new QVBoxLayout(PageRouteScheme);
    auto* halves = new QHBoxLayout;
    RouteSelect = new QListWidget(PageRouteScheme);
    RouteSelect->setObjectName(QStringLiteral("RouteSelect"));
    RouteSelect->setMaximumWidth(220);
    halves->addWidget(RouteSelect);
    // Each route the clerk moves to, by mouse or by arrow keys, fills the grid.
    connect(RouteSelect, &QListWidget::currentRowChanged, this, &MileagePage::RouteSelectClick);
    // A click on the route that is already current does not change the current row, so this signal
    // is the one that fills the grid again in that case.
    connect(RouteSelect, &QListWidget::itemClicked, this, &MileagePage::RouteSelectClick);

    RouteSegGrid = new QTableWidget(1, 7, PageRouteScheme);
    RouteSegGrid->setObjectName(QStringLiteral("RouteSegGrid"));
    RouteSegGrid->verticalHeader()->hide();
    RouteSegGrid->verticalHeader()->setDefaultSectionSize(15);
    RouteSegGrid->setHorizontalHeaderLabels({QStringLiteral("Segment"), QStringLiteral("Description"),
                                             QStringLiteral("Date"), QStringLiteral("TML"), QStringLiteral("TME"),
                                             QStringLiteral("NTML"), QStringLiteral("NTME")});
    RouteSegGrid->setColumnWidth(1, 2 * RouteSegGrid->horizontalHeader()->defaultSectionSize());
    // The view does not take ownership of a delegate; the grid as parent is what deletes it.
    RouteSegGrid->setItemDelegateForColumn(RouteDateColumn, new RouteDateDelegate(RouteSegGrid));
    RouteSegGrid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                  QAbstractItemView::AnyKeyPressed);
    RouteSegGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    // Tab moves on to the next control instead of walking through the cells.
    RouteSegGrid->setTabKeyNavigation(false);
    // cellChanged also fires when code sets an item, which is why showRouteRows blocks the grid's
    // signals.
    connect(RouteSegGrid, &QTableWidget::cellChanged, this, &MileagePage::routeDateEdited);
    halves->addWidget(RouteSegGrid, 1);
    box->addLayout(halves, 1);

    auto* buttons = new QHBoxLayout;
    rsAddBtn = ui::plainButton(PageRouteScheme, buttons, QStringLiteral("rsAddBtn"), QStringLiteral("Add"));
    rsSaveBtn = ui::plainButton(PageRouteScheme, buttons, QStringLiteral("rsSaveBtn"), QStringLiteral("Save"));
    buttons->addStretch(1);
    connect(infoButton(PageRouteScheme, buttons, "SpeedButton7Route"), &QPushButton::clicked, this,
            &MileagePage::SpeedButton7Click);
    routeBtnClose = ui::plainButton(PageRouteScheme, buttons,
                                    QStringLiteral("routeBtnClose"), QStringLiteral("&Close"));
    connect(rsAddBtn, &QPushButton::clicked, this, &MileagePage::rsAddBtnClick);
    connect(rsSaveBtn, &QPushButton::clicked, this, &MileagePage::rsSaveBtnClick);
    connect(routeBtnClose, &QPushButton::clicked, this, &MileagePage::mileageCloseBtnClick);
    box->addLayout(buttons);
    RouteStatusBar = ui::newStatusBar(PageRouteScheme, QStringLiteral("RouteStatusBar"));
    box->addWidget(RouteStatusBar);
    showRouteRows();
}

// ---- route scheme

void MileagePage::showRouteRows() {
    // Without the block each setItem would raise cellChanged, and routeDateEdited could call this
    // method again in the middle of the loop.
    const QSignalBlocker quiet(RouteSegGrid);
    RouteSegGrid->setRowCount(m_route.rowCount());
    for (int r = 0; r < m_route.rowCount(); ++r) {
        const RouteRow& row = m_route.rows()[static_cast<std::size_t>(r)];
        RouteSegGrid->setItem(r, 0, textItem(row.segment, false));
        RouteSegGrid->setItem(r, 1, textItem(row.description, false));
        RouteSegGrid->setItem(r, RouteDateColumn, textItem(row.date, true));
        // The four mile figures follow the date in the order of the headings: index 0 goes to
        // column 3 (TML), index 3 to column 6 (NTME).
        for (int c = 0; c < 4; ++c)
            RouteSegGrid->setItem(r, 3 + c, textItem(row.miles[static_cast<std::size_t>(c)], false));
    }
}

// The route's key is kept in the item's user data, apart from the text shown. With no current item
// an empty key is passed, and the grid shows whatever rows m_route then has.
void MileagePage::RouteSelectClick() {
    QListWidgetItem* item = RouteSelect->currentItem();
    m_route.fill(item ? item->data(Qt::UserRole).toString() : QString());
    showRouteRows();
}

// Passes an edited date on to m_route. When setDateText returns true all rows are drawn again,
// since the grid may no longer match what m_route holds.
void MileagePage::routeDateEdited(int row, int column) {
    if (column != RouteDateColumn)
        return;
    if (m_route.setDateText(row, RouteSegGrid->item(row, column)->text()))
        showRouteRows();
}

// Writes nothing to the database: it opens the first row's date for typing. A mileage line being
// inserted at that moment gets the trip's default date.
void MileagePage::rsAddBtnClick() {
    if (db::Table& lines = module().tripMileageTable; lines.state() == db::Dataset::State::Insert)
        lines.field(QStringLiteral("ItemDate")).setValue(db::Value(module().CurrentTrip.DefaultMileageDate));
    RouteSegGrid->setFocus();
    RouteSegGrid->setCurrentCell(0, RouteDateColumn);
    RouteSegGrid->editItem(RouteSegGrid->item(0, RouteDateColumn));
}

// On success nothing is left to do here. After a failed save the rows are drawn again and the
// first date is opened for correction, as long as the Mileage page is still the active one.
void MileagePage::rsSaveBtnClick() {
    if (!m_route.save(module().CurrentTrip)) {
        showRouteRows();  // the stored segments, when another user changed them
        if (host().activePage() != data::TripPage::Mileage)
            return;  // the trip was deleted, and no trip is left
        RouteSegGrid->setFocus();
        RouteSegGrid->setCurrentCell(0, RouteDateColumn);
        RouteSegGrid->editItem(RouteSegGrid->item(0, RouteDateColumn));
    }
}

}  // namespace ledgrix::entry
