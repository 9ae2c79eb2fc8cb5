#include "entry/trip/edit_trip_header_page.h"

#include "data/utility_proc.h"
#include "entry/trip/get_trip_number.h"
#include "entry/trip/search_trip.h"
#include "platform/db/dataset_editing.h"
#include "platform/ui/app_services.h"
#include "platform/ui/catch_up.h"
#include "platform/ui/control_helpers.h"
#include "platform/ui/dataset_model.h"
#include "platform/ui/dataset_navigator.h"
#include "platform/ui/field_binding.h"
#include "platform/ui/message_service.h"

#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QFocusEvent>
#include <QFocusFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace ledgrix::entry {

using db::Dataset;

struct TripHeaderPage::Private {
    ui::EditBinding* tripNumber = nullptr;
    ui::LookupComboBinding* tractor = nullptr;
    ui::DateEditBinding* startDate = nullptr;
    ui::DateEditBinding* endDate = nullptr;
    // The trip table's state, followed for the state label and the navigator.
    db::DataSource tripState;
    // The keys the selection lists took at their press; they act on release.
    ui::KeyPresses listPresses;
    // Around the list that has the focus.
    QFocusFrame* focusFrame = nullptr;
};

namespace {

template <class W>
W* named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QPushButton* pageButton(QWidget* parent, const char* name, const QString& caption, const QString& hint = QString()) {
    QPushButton* b = ui::plainButton(parent, QString::fromLatin1(name), caption);
    if (!hint.isEmpty())
        ui::setHint(b, hint);
    return b;
}

// A Selected grid, its columns headed as the same fields in the list beside it.
QTableWidget* selectedGrid(QWidget* parent, const char* name, const QStringList& fields) {
    auto* grid = named(new QTableWidget(1, 4, parent), name);
    QStringList titles;
    for (const QString& field : fields)
        titles << ui::fieldTitle(field);
    grid->setHorizontalHeaderLabels(titles);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    grid->setTabKeyNavigation(false);  // a stop of the Tab chain; the arrows move inside
    grid->verticalHeader()->setDefaultSectionSize(18);
    constexpr int RowsInView = 6;
    grid->setMinimumHeight(grid->horizontalHeader()->sizeHint().height() + RowsInView * 18 + 2 * grid->frameWidth());
    return grid;
}

// The selected row of a Selected grid; its first row while none is selected.
int selectedRow(const QTableWidget* grid) { return std::max(grid->currentRow(), 0); }

}  // namespace

TripHeaderPage::TripHeaderPage(TripDialogHost& host, data::TzynDataModule& module, QWidget* parent)
    : TripPageWidget(host, data::TripPage::Trip, parent),
      m_module(module),
      m_crew(module, host.state()),
      m_header(module, host.state(), m_crew, host.preferences()),
      m_private(std::make_unique<Private>()) {
    setObjectName(QStringLiteral("PageTripItems"));
    build();
    connectControls();
    refreshStatusLines(host.preferences());
    setOdometerFieldState(host.preferences().SkipOdometerOnTrip);
    showCrew();
    updateStateLabel();
}

TripHeaderPage::~TripHeaderPage() = default;

// Controls are made in visual order, so the tab order follows it: the header
// fields top to bottom, the driver lists, the trailer lists, the buttons.
void TripHeaderPage::build() {
    db::Table& trips = m_module.TripTable;
    auto* page = new QVBoxLayout(this);
    page->addWidget(ui::headingLabel(QStringLiteral("Trip Edit"), this));

    auto* top = new QHBoxLayout;
    auto* form = new QGridLayout;
    int row = 0;
    auto addRow = [&](const QString& caption, QWidget* field, QLabel** label = nullptr, QWidget* extra = nullptr) {
        QLabel* l = ui::addLabelledField(form, row, caption, field);
        if (extra)
            form->addWidget(extra, row, 2);
        if (label)
            *label = l;
        ++row;
    };

    TripNumberEdit = named(new QLineEdit(this), "TripNumberEdit");
    m_private->tripNumber = new ui::EditBinding(TripNumberEdit, trips, QStringLiteral("TripKey"));
    m_private->tripNumber->setReadOnly(true);
    addRow(QStringLiteral("Trip Number"), TripNumberEdit, &TripNumberLabel);

    TripIDEdit = named(new QLineEdit(this), "TripIDEdit");
    new ui::EditBinding(TripIDEdit, trips, QStringLiteral("TripID"));
    addRow(QStringLiteral("Trip ID"), TripIDEdit);

    TruckLookup = named(new QComboBox(this), "TruckLookup");
    m_private->tractor = new ui::LookupComboBinding(TruckLookup, trips, QStringLiteral("TruckNo"), m_module.TruckTable,
                                                    QStringLiteral("TruckKey"), QStringLiteral("TruckId"));
    addRow(QStringLiteral("Tractor"), TruckLookup);

    StartDateEdit = named(new QLineEdit(this), "StartDateEdit");
    m_private->startDate = new ui::DateEditBinding(StartDateEdit, trips, QStringLiteral("StartDate"));
    StartDateCalendar = named(new QToolButton(this), "StartDateCalendar");
    StartDateCalendar->setText(QStringLiteral("..."));
    StartDateCalendar->setToolTip(QStringLiteral("Select Start Date"));
    StartDateCalendar->setFocusPolicy(Qt::NoFocus);
    addRow(QStringLiteral("Start Date"), StartDateEdit, nullptr, StartDateCalendar);

    EndDateEdit = named(new QLineEdit(this), "EndDateEdit");
    m_private->endDate = new ui::DateEditBinding(EndDateEdit, trips, QStringLiteral("EndDate"));
    EndDateCalendar = named(new QToolButton(this), "EndDateCalendar");
    EndDateCalendar->setText(QStringLiteral("..."));
    EndDateCalendar->setToolTip(QStringLiteral("Select End Date"));
    EndDateCalendar->setFocusPolicy(Qt::NoFocus);
    addRow(QStringLiteral("End Date"), EndDateEdit, nullptr, EndDateCalendar);

    StartOdometerEdit = named(new QLineEdit(this), "StartOdometerEdit");
    new ui::EditBinding(StartOdometerEdit, trips, QStringLiteral("StartOdometer"));
    addRow(QStringLiteral("Starting Odometer"), StartOdometerEdit, &StartOdometerLabel);
    StartOdometerLabel->setObjectName(QStringLiteral("StartOdometerLabel"));

    EndOdometerEdit = named(new QLineEdit(this), "EndOdometerEdit");
    new ui::EditBinding(EndOdometerEdit, trips, QStringLiteral("EndOdometer"));
    addRow(QStringLiteral("Ending Odometer"), EndOdometerEdit, &EndOdometerLabel);
    EndOdometerLabel->setObjectName(QStringLiteral("EndOdometerLabel"));

    TotalMiles = named(new QLabel(this), "TotalMiles");
    addRow(QStringLiteral("Total Miles"), TotalMiles);

    EditComment = named(new QPlainTextEdit(this), "EditComment");
    EditComment->setTabChangesFocus(true);
    EditComment->setMaximumHeight(60);
    new ui::MemoBinding(EditComment, trips, QStringLiteral("Comment"));
    addRow(QStringLiteral("Comments"), EditComment);
    top->addLayout(form, 3);

    TripDefaults = named(new QGroupBox(QStringLiteral("Trip Defaults"), this), "TripDefaults");
    auto* defaults = new QVBoxLayout(TripDefaults);
    TripNumberStatus = named(new QLabel(TripDefaults), "TripNumberStatus");
    OdometerEntryStatus = named(new QLabel(TripDefaults), "OdometerEntryStatus");
    MileageSchemeStatus = named(new QLabel(TripDefaults), "MileageSchemeStatus");
    GroupFromStatus = named(new QLabel(TripDefaults), "GroupFromStatus");
    for (QLabel* l : {TripNumberStatus, OdometerEntryStatus, MileageSchemeStatus, GroupFromStatus})
        defaults->addWidget(l);
    defaults->addStretch();
    top->addWidget(TripDefaults, 1);
    page->addLayout(top);

    // Drivers, then trailers: selection list, its buttons, the trip's list.
    auto* lists = new QGridLayout;
    driverSelect = named(new ui::DatasetGrid(this), "driverSelect");
    driverSelect->setDataset(&m_module.DriverTable,
                             {{QStringLiteral("LastName"), {}}, {QStringLiteral("FirstName"), {}},
                              {QStringLiteral("MiddleName"), {}}, {QStringLiteral("Address1"), {}},
                              {QStringLiteral("City"), {}}, {QStringLiteral("State"), {}},
                              {QStringLiteral("DriverKey"), {}}});
    driverSelect->setToolTip(QStringLiteral("Shows the drivers associated with this trip"));
    AddDriverBtn = pageButton(this, "AddDriverBtn", QStringLiteral("Add Driver"),
                              QStringLiteral("Add the selected driver to the trip"));
    RemoveDriverBtn = pageButton(this, "RemoveDriverBtn", QStringLiteral("Remove Driver"),
                                 QStringLiteral("Remove the selected driver from the trip"));
    auto* selectedDrivers = new QGroupBox(QStringLiteral("Selected Drivers"), this);
    SelectDriverGrid = selectedGrid(selectedDrivers, "SelectDriverGrid",
                                    {QStringLiteral("LastName"), QStringLiteral("FirstName"),
                                     QStringLiteral("MiddleName"), QStringLiteral("DriverKey")});
    (new QVBoxLayout(selectedDrivers))->addWidget(SelectDriverGrid);

    trailerSelect = named(new ui::DatasetGrid(this), "trailerSelect");
    trailerSelect->setDataset(&m_module.TrailerTable,
                              {{QStringLiteral("TrailerId"), {}}, {QStringLiteral("Make"), {}},
                               {QStringLiteral("Model"), {}}, {QStringLiteral("TrailerKey"), {}}});
    trailerSelect->setToolTip(QStringLiteral("Shows the trailers associated with this trip"));
    AddTrailerBtn = pageButton(this, "AddTrailerBtn", QStringLiteral("Add Trailer"),
                               QStringLiteral("Add the selected trailer to the trip"));
    RemoveTrailerBtn = pageButton(this, "RemoveTrailerBtn", QStringLiteral("Remove Trailer"),
                                  QStringLiteral("Remove the selected trailer from the trip"));
    auto* selectedTrailers = new QGroupBox(QStringLiteral("Selected Trailers"), this);
    SelectTrailerGrid = selectedGrid(selectedTrailers, "SelectTrailerGrid",
                                     {QStringLiteral("TrailerId"), QStringLiteral("Make"), QStringLiteral("Model"),
                                      QStringLiteral("TrailerKey")});
    (new QVBoxLayout(selectedTrailers))->addWidget(SelectTrailerGrid);

    // The lists' rows look alike with and without the focus: a frame shows where Tab went.
    m_private->focusFrame = new QFocusFrame(this);
    m_private->focusFrame->setObjectName(QStringLiteral("listFocusFrame"));
    for (QTableWidget* grid : {SelectDriverGrid, SelectTrailerGrid})
        grid->installEventFilter(this);
    for (ui::DatasetGrid* grid : {driverSelect, trailerSelect}) {
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
        grid->installEventFilter(this);
        grid->setMinimumHeight(150);
    }
    auto* driverButtons = new QVBoxLayout;
    driverButtons->addWidget(AddDriverBtn);
    driverButtons->addWidget(RemoveDriverBtn);
    driverButtons->addStretch();
    auto* trailerButtons = new QVBoxLayout;
    trailerButtons->addWidget(AddTrailerBtn);
    trailerButtons->addWidget(RemoveTrailerBtn);
    trailerButtons->addStretch();
    lists->addWidget(driverSelect, 0, 0);
    lists->addLayout(driverButtons, 0, 1);
    lists->addWidget(selectedDrivers, 0, 2);
    lists->addWidget(trailerSelect, 1, 0);
    lists->addLayout(trailerButtons, 1, 1);
    lists->addWidget(selectedTrailers, 1, 2);
    lists->setColumnStretch(0, 3);
    lists->setColumnStretch(2, 2);
    page->addLayout(lists, 1);

    auto* search = new QHBoxLayout;
    search->addWidget(new QLabel(
        QStringLiteral("Space selects current Trailer or Driver. Typing searches by ID or Last Name."), this));
    LsearchStr = named(new QLabel(this), "LsearchStr");
    search->addWidget(LsearchStr, 1);
    page->addLayout(search);

    auto* buttons = new QHBoxLayout;
    std::tie(AddBtn, EditBtn, DelBtn, SaveBtn) = ui::addEditButtons(this, buttons, QString());
    cancelBtn = pageButton(this, "cancelBtn", QStringLiteral("Cancel"), QStringLiteral("Cancel Current Entry"));
    SearchBtn = pageButton(this, "SearchBtn", QStringLiteral("Search"));
    SpeedButton1 = pageButton(this, "SpeedButton1", QStringLiteral("Calc"), QStringLiteral("A handy little calculator"));
    tripNav = named(new ui::DatasetNavigator(this), "tripNav");
    tripNav->setVisibleButtons(ui::DatasetNavigator::moveButtons());
    tripNav->setDataset(&m_module.TripTable);
    RzDBStateStatus5 = named(new QLabel(this), "RzDBStateStatus5");
    CloseBtn = pageButton(this, "CloseBtn", QStringLiteral("Close"));
    for (QWidget* w : std::initializer_list<QWidget*>{cancelBtn, SearchBtn, SpeedButton1, tripNav, RzDBStateStatus5})
        buttons->addWidget(w);
    buttons->addStretch();
    buttons->addWidget(CloseBtn);
    page->addLayout(buttons);

    for (QLineEdit* edit : {StartDateEdit, EndDateEdit, StartOdometerEdit, EndOdometerEdit})
        edit->installEventFilter(this);
}

void TripHeaderPage::connectControls() {
    connect(AddBtn, &QPushButton::clicked, this, [this] { AddBtnClick(); });
    connect(EditBtn, &QPushButton::clicked, this, [this] { EditBtnClick(); });
    connect(DelBtn, &QPushButton::clicked, this, [this] { DelBtnClick(); });
    connect(SaveBtn, &QPushButton::clicked, this, [this] { SaveBtnClick(); });
    connect(cancelBtn, &QPushButton::clicked, this, [this] { cancelBtnClick(); });
    connect(SearchBtn, &QPushButton::clicked, this, [this] { SearchBtnClick(); });
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { host().showCalculator(); });
    connect(CloseBtn, &QPushButton::clicked, this, [this] {
        if (CloseBtnClick())
            if (auto* dialog = qobject_cast<QDialog*>(host().dialogWidget()))
                dialog->accept();
    });
    connect(AddDriverBtn, &QPushButton::clicked, this, [this] { AddDriverBtnClick(); });
    connect(RemoveDriverBtn, &QPushButton::clicked, this, [this] { RemoveDriverBtnClick(); });
    connect(AddTrailerBtn, &QPushButton::clicked, this, [this] { AddTrailerBtnClick(); });
    connect(RemoveTrailerBtn, &QPushButton::clicked, this, [this] { RemoveTrailerBtnClick(); });
    connect(driverSelect, &QAbstractItemView::doubleClicked, this, [this] { AddDriverBtnClick(); });
    connect(trailerSelect, &QAbstractItemView::doubleClicked, this, [this] { AddTrailerBtnClick(); });
    connect(TripIDEdit, &QLineEdit::editingFinished, this, [this] { TripIDEditExit(); });
    connect(EndDateEdit, &QLineEdit::editingFinished, this, [this] { EndDateEditExit(); });
    connect(EndOdometerEdit, &QLineEdit::editingFinished, this, [this] { EndOdometerEditExit(); });
    connect(TruckLookup, &QComboBox::activated, this, [this] { followTractor(); });
    connect(StartDateCalendar, &QToolButton::clicked, this, [this] { m_private->startDate->popupCalendar(); });
    connect(EndDateCalendar, &QToolButton::clicked, this, [this] { m_private->endDate->popupCalendar(); });

    m_header.askTripNumber = [this]() -> std::optional<std::int32_t> {
        TGetTripNumber dialog(m_module, host().dialogWidget());
        const int result = ui::showModal(dialog, [&dialog] { return dialog.exec(); });
        if (result != QDialog::Accepted)
            return std::nullopt;
        return dialog.NewTripNumber;
    };
    m_header.setNavigatorEnabled = [this](bool on) { setNavigatorEnabled(on); };
    m_header.setNumberEditable = [this](bool on) { m_private->tripNumber->setReadOnly(!on); };
    m_header.focusFirstControl = [this] { focusFirstControl(); };
    m_header.clearTotalMiles = [this] { TotalMiles->clear(); };
    m_header.focusTripId = [this] { TripIDEdit->setFocus(); };
    m_header.clearOdometerGrid = [this] { host().clearOdometerGrid(); };
    m_header.setConflictWords(data::FieldWords(ui::formFields(*this, m_module.TripTable)));
    m_crew.onListChanged = [this] {
        setNavigatorEnabled(false);
        showCrew();
    };
    connect(&ui::catchUpNotifier(), &ui::CatchUpNotifier::othersSaved, this, [this] {
        m_crew.showStoredNames();
        showCrew();
    });
    m_private->tripState.setDataset(&m_module.TripTable);
    m_private->tripState.onStateChange = [this](db::DataSource&) { updateStateLabel(); };
}

// ---------------------------------------------------------------- header operations

void TripHeaderPage::AddBtnClick() {
    if (m_header.add() == TripHeader::AddResult::Added)
        showCrew();
}

void TripHeaderPage::EditBtnClick() { m_header.edit(); }

void TripHeaderPage::DelBtnClick() {
    if (m_header.deleteTrip())
        loadPickGrids(m_header.currentTripKey());
}

bool TripHeaderPage::SaveBtnClick() {
    const bool saved = m_header.save();
    // Stored or refused, the lists beside the trip show what is stored now:
    // a tractor deleted meanwhile is no longer offered, a renamed driver
    // shows by his new name.
    ui::catchUpWithOthers();
    showCrew();
    return saved;
}

void TripHeaderPage::SearchBtnClick() {
    if (!m_header.readyForSearch())
        return;
    showCrew();
    {
        TSearchTrip dialog(m_module, host().dialogWidget());
        ui::showModal(dialog, [&dialog] { return dialog.exec(); });
    }
    loadPickGrids(m_header.currentTripKey());
}

void TripHeaderPage::cancelBtnClick() {
    m_header.cancelEntry(false);
    showCrew();
}

void TripHeaderPage::ctrlXCancel() {
    m_header.cancelEntry(true);
    showCrew();
}

bool TripHeaderPage::CloseBtnClick() {
    const bool mayEnd = m_header.close();
    showCrew();
    return mayEnd;
}

void TripHeaderPage::EndDateEditExit() { m_header.checkEndDate(); }

void TripHeaderPage::TripIDEditExit() {
    if (!m_header.checkTripId())
        QTimer::singleShot(0, TripIDEdit, [this] { TripIDEdit->setFocus(); });  // for a new ID
}

void TripHeaderPage::EndOdometerEditExit() {
    const bool bothHaveText = !StartOdometerEdit->text().trimmed().isEmpty() &&
                              !EndOdometerEdit->text().trimmed().isEmpty();
    if (!m_header.checkOdometers(bothHaveText)) {
        StartOdometerEdit->setFocus();
        return;
    }
    if (bothHaveText)
        TotalMiles->setText(m_header.odometerMilesText());
    else if (StartOdometerEdit->text().trimmed().isEmpty() && EndOdometerEdit->text().trimmed().isEmpty())
        TotalMiles->clear();
}

// ---------------------------------------------------------------- drivers and trailers

void TripHeaderPage::AddDriverBtnClick() { m_crew.addDriver(); }

void TripHeaderPage::AddTrailerBtnClick() { m_crew.addTrailer(); }

void TripHeaderPage::RemoveDriverBtnClick() {
    m_crew.removeDriver(selectedRow(SelectDriverGrid), m_header.currentTripKey());
}

void TripHeaderPage::RemoveTrailerBtnClick() { m_crew.removeTrailer(selectedRow(SelectTrailerGrid)); }

void TripHeaderPage::showPickRows(QTableWidget* grid, const PickRows& rows) {
    grid->setRowCount(rows.rowCount());
    for (int row = 0; row < rows.rowCount(); ++row) {
        for (int column = 0; column < 4; ++column) {
            QTableWidgetItem* item = grid->item(row, column);
            if (!item) {
                item = new QTableWidgetItem;
                grid->setItem(row, column, item);
            }
            item->setText(rows.cell(column, row));
        }
    }
    // The set widths, wider where a title or a value needs it.
    const QAbstractItemView* view = grid;
    for (int column = 0; column < 4; ++column)
        grid->setColumnWidth(column, std::max({rows.columnWidth(column) * 3 / 2, view->sizeHintForColumn(column),
                                               grid->horizontalHeader()->sectionSizeHint(column)}));
}

void TripHeaderPage::showCrew() {
    showPickRows(SelectDriverGrid, m_crew.drivers());
    showPickRows(SelectTrailerGrid, m_crew.trailers());
}

// Space adds, Backspace and letters or digits search, on the key's release;
// their presses are kept from the grid's own keyboard search.
bool TripHeaderPage::selectionListKey(TripCrew::List list, int key, const QString& text) {
    if (key == Qt::Key_Space) {
        list == TripCrew::List::Drivers ? AddDriverBtnClick() : AddTrailerBtnClick();
    } else if (key == Qt::Key_Backspace) {
        m_crew.backspace(list);
    } else if (text.size() == 1 && text.at(0).isLetterOrNumber() && text.at(0).unicode() < 128) {
        m_crew.typeAhead(list, text.at(0));
    } else {
        return false;
    }
    LsearchStr->setText(m_crew.searchLabel(list));
    return true;
}

bool TripHeaderPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == driverSelect || watched == trailerSelect || watched == SelectDriverGrid ||
        watched == SelectTrailerGrid) {
        if (event->type() == QEvent::FocusIn)
            m_private->focusFrame->setWidget(static_cast<QWidget*>(watched));
        else if (event->type() == QEvent::FocusOut && m_private->focusFrame->widget() == watched)
            m_private->focusFrame->setWidget(nullptr);
    }
    const bool drivers = watched == driverSelect;
    if (drivers || watched == trailerSelect) {
        const TripCrew::List list = drivers ? TripCrew::List::Drivers : TripCrew::List::Trailers;
        switch (event->type()) {
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            m_crew.resetSearch(list);
            LsearchStr->clear();
            break;
        case QEvent::KeyPress: {
            const auto* key = static_cast<QKeyEvent*>(event);
            const QString text = key->text();
            if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))
                break;
            if (key->key() == Qt::Key_Space || key->key() == Qt::Key_Backspace ||
                (text.size() == 1 && text.at(0).isLetterOrNumber())) {
                m_private->listPresses.pressed(*key);
                return true;
            }
            break;
        }
        case QEvent::KeyRelease: {
            // Only the release of a key taken at its press: Ctrl let go before S leaves S no search letter.
            const auto* key = static_cast<QKeyEvent*>(event);
            if (m_private->listPresses.released(*key) && selectionListKey(list, key->key(), key->text()))
                return true;
            break;
        }
        default:
            break;
        }
        return TripPageWidget::eventFilter(watched, event);
    }
    if ((watched == StartOdometerEdit || watched == EndOdometerEdit) && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        if (text.size() == 1 && text.at(0).isPrint()) {
            const auto* edit = static_cast<QLineEdit*>(watched);
            QString current = edit->text();
            if (edit->hasSelectedText())
                current.remove(edit->selectionStart(), edit->selectedText().size());
            if (data::TUtilityProcForm::ValidReal(text.at(0), current, 1).isNull())
                return true;
        }
    }
    return TripPageWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------- what the dialog sets

void TripHeaderPage::refreshStatusLines(const data::GlobalPreferences& preferences) {
    const bool automatic = preferences.CreateTripNoAutomatically;
    TripNumberStatus->setText(automatic ? QStringLiteral("New trip # is automatic")
                                        : QStringLiteral("New trip # is entered"));
    TripNumberLabel->setEnabled(!automatic);
    static const QString schemes[] = {QStringLiteral("Mileage entry by mileage"),
                                      QStringLiteral("Mileage entry by odometer"),
                                      QStringLiteral("Mileage entry by route")};
    MileageSchemeStatus->setText(preferences.DefaultMileageEntryType < 3 ? schemes[preferences.DefaultMileageEntryType]
                                                                         : QString());
    static const QString groups[] = {QStringLiteral("Group from driver"), QStringLiteral("Group from trailer"),
                                     QStringLiteral("Group from tractor")};
    GroupFromStatus->setText(preferences.GroupCodeFrom < 3 ? groups[preferences.GroupCodeFrom] : QString());
}

void TripHeaderPage::setOdometerFieldState(bool skip) {
    for (QWidget* w : std::initializer_list<QWidget*>{StartOdometerEdit, StartOdometerLabel, EndOdometerEdit,
                                                      EndOdometerLabel})
        w->setEnabled(!skip);
    OdometerEntryStatus->setText(skip ? QStringLiteral("Odometer entry is disabled")
                                      : QStringLiteral("Odometer entry is enabled"));
}

// The tractor picked becomes the tractor table's current row.
void TripHeaderPage::followTractor() {
    db::Table& trucks = m_module.TruckTable;
    const int index = TruckLookup->currentIndex();
    if (index < 0 || !trucks.active() || index >= m_private->tractor->itemCount())
        return;
    trucks.locate({QStringLiteral("TruckKey")}, {m_private->tractor->keyAt(index)});
}

void TripHeaderPage::reloadSelectionLists() {
    m_private->tractor->reloadList();
    for (ui::DatasetGrid* grid : {driverSelect, trailerSelect})
        if (grid->datasetModel())
            grid->datasetModel()->reload();
}

void TripHeaderPage::showTripNumber(std::int32_t tripKey) {
    TripNumberEdit->setText(tripKey > 0 ? QString::number(tripKey) : QString());
}

QString TripHeaderPage::startOdometerText() const { return StartOdometerEdit->text(); }

QString TripHeaderPage::endOdometerText() const { return EndOdometerEdit->text(); }

void TripHeaderPage::setTotalMilesText(const QString& text) { TotalMiles->setText(text); }

bool TripHeaderPage::selectTrailerGridVisible() const { return SelectTrailerGrid->isVisible(); }

void TripHeaderPage::loadPickGrids(std::int32_t tripKey) {
    if (tripKey > 0)
        m_crew.load(tripKey);
    else
        m_crew.clearForNewTrip();
    showCrew();
}

void TripHeaderPage::setNavigatorEnabled(bool on) { tripNav->setEnabled(on); }

void TripHeaderPage::updateStateLabel() {
    const db::Table& trips = m_module.TripTable;
    QString text;
    switch (trips.state()) {
    case Dataset::State::Inactive: text = QStringLiteral("Inactive"); break;
    case Dataset::State::Browse: text = QStringLiteral("Browse"); break;
    case Dataset::State::Edit: text = QStringLiteral("Edit"); break;
    case Dataset::State::Insert: text = QStringLiteral("Insert"); break;
    }
    RzDBStateStatus5->setText(text);
    if (db::isEditing(trips))
        setNavigatorEnabled(false);
}

// ---------------------------------------------------------------- TripPageWidget

void TripHeaderPage::leavePage() {
    m_module.DriverTable.setIndexName(QStringLiteral("LastNameIdx"));
    m_module.TrailerTable.setIndexName(QStringLiteral("TrailerIDIdx"));
}

// As the trip table's scroll rule shows them: the trip's odometer difference, blank without both readings.
void TripHeaderPage::showOdometerMiles() {
    const db::Table& trips = m_module.TripTable;
    if (StartOdometerEdit->text().isEmpty() || EndOdometerEdit->text().isEmpty() || !trips.active() ||
        trips.isEmpty()) {
        TotalMiles->clear();
        return;
    }
    TotalMiles->setText(data::TUtilityProcForm::ParenAround(
        QStringLiteral("#######;; "),
        trips.field(QStringLiteral("EndOdometer")).asFixed() - trips.field(QStringLiteral("StartOdometer")).asFixed()));
}

void TripHeaderPage::showTrip() {
    const TripEntryState& state = host().state();
    if (!state.DriversChanged && !state.TrailersChanged)
        loadPickGrids(m_header.currentTripKey());
    showOdometerMiles();
}

void TripHeaderPage::enterPage() {
    m_private->tractor->reloadList();  // the tractor editor of Trip Options may have renamed one
    // A move on another page left the lists of the trip shown before.
    showTrip();
    if (m_module.TrailerTable.active())
        m_module.TrailerTable.setIndexName(QStringLiteral("TrailerIDIdx"));
    if (m_module.DriverTable.active())
        m_module.DriverTable.setIndexName(QStringLiteral("LastNameIdx"));
    setNavigatorEnabled(true);
}

void TripHeaderPage::focusFirstControl() {
    if (host().preferences().CreateTripNoAutomatically || TripNumberEdit->isReadOnly())
        TripIDEdit->setFocus();
    else
        TripNumberEdit->setFocus();
}

}  // namespace ledgrix::entry
