/*
 * Builds the dialog pages for fuel, road expense and revenue lines and ties their controls to the
 * trip on show. A subclass constructor first creates the bound field controls and then calls
 * buildLineControls for the buttons, navigator, search box and list; enterTrip later filters the
 * tables to the trip and fills the code and driver lists. Edits flow through the bindings into the
 * line's table, and the handlers for leaving a field or clicking a button pass the work to
 * m_lines, which calculates, checks and stores. The tables belong to the shared data module, so a
 * filter or index set by one page is also met by other users of that table.
 */
#include "entry/trip/edit_trip_lines_pages.h"

#include "data/data_module.h"
#include "data/utility_proc.h"
#include "entry/master/master_editor_form.h"
#include "entry/master/state_code_box.h"
#include "entry/trip/mileage_entry.h"
#include "platform/ui/app_services.h"
#include "platform/ui/catch_up.h"
#include "platform/ui/control_helpers.h"
#include "platform/ui/dataset_model.h"
#include "platform/ui/dataset_navigator.h"
#include "platform/ui/field_binding.h"
#include "platform/ui/field_text.h"
#include "platform/ui/message_service.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace ledgrix::entry {

using db::Value;

namespace {

data::TzynDataModule& module() { return data::zynDataModule(); }

// Found by the object name given in the TripLinesPage constructor. The name matters, because
// FuelPage holds a second QFormLayout in its truckstop group, and a search by type alone could
// return that one.
QFormLayout* formOf(QWidget* page) { return page->findChild<QFormLayout*>(QStringLiteral("lineForm")); }
QHBoxLayout* bodyOf(QWidget* page) { return page->findChild<QHBoxLayout*>(QStringLiteral("lineBody")); }

// Limits a line table or the driver query to one trip: key 42 keeps the rows whose TripKey equals
// 42.
db::Filter tripFilter(std::int32_t tripKey) { return db::Filter::equals(QStringLiteral("TripKey"), Value(tripKey)); }

// The trailer and driver tables back on their primary indexes.
void primaryMasterIndexes() {
    // Tables that are not open are passed over; the empty index name selects the primary index.
    for (db::Table* t : {&module().TrailerTable, &module().DriverTable})
        if (t->active())
            t->setIndexName(QString());
}

QComboBox* codeCombo(QWidget* parent, const char* name) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    return combo;
}

// Shown texts and values of a pick list.
ui::ComboBinding::Choices split(const std::vector<ListItem>& items) {
    // Fills two parallel lists: position i of the shown texts belongs to position i of the values.
    // The selected...Value methods depend on this, as they take the combo's index into the values
    // list. An item ("Diesel", "TF") in second place gives shown[1] "Diesel" and values[1] "TF".
    QStringList shown, values;
    for (const ListItem& item : items) {
        shown << item.first;
        values << item.second;
    }
    return {shown, values};
}

// The trip codes of `category` as stored at each catch-up; Narrowed::No
// leaves the code table without the filter the reading sets.
enum class Narrowed { Yes, No };
// Returns a function and not a list, so the codes are read afresh whenever the binding runs it.
// Category and narrowing are captured by value, because the function outlives this call.
std::function<ui::ComboBinding::Choices()> tripCodeChoices(const QString& category, Narrowed narrowed = Narrowed::Yes) {
    return [category, narrowed] {
        ui::ComboBinding::Choices choices = split(TripLines::tripCodes(category));
        // The codes are already copied into choices here, so lifting the filter does not change
        // what is returned. With Narrowed::Yes the code table stays filtered to the category after
        // the reading.
        if (narrowed == Narrowed::No)
            module().SetDSFilter(module().ItemCodeTable, QString(), false);
        return choices;
    };
}

}  // namespace

// ---- TripLinesPage ---------------------------------------------------------

TripLinesPage::TripLinesPage(TripDialogHost& host, data::TripPage page, LineKind kind, QWidget* parent)
    : TripPageWidget(host, page, parent), m_lines(kind, host.state(), host.preferences()) {
    // Lays out the part common to the line pages: the trip information row on top and below it a
    // body whose left side is the form. The two named layouts are filled later by addRow and by
    // subclasses. The buttons and the list are absent until buildLineControls runs.
    auto* outer = new QVBoxLayout(this);
    auto* info = new QGroupBox(QStringLiteral("Current Trip Information"), this);
    auto* infoRow = new QHBoxLayout(info);
    m_startLabel = new QLabel(info);
    m_endLabel = new QLabel(info);
    m_numberLabel = new QLabel(info);
    for (QLabel* l : {m_startLabel, m_endLabel, m_numberLabel})
        infoRow->addWidget(l);
    infoRow->addStretch(1);
    auto* calculator = new QToolButton(info);
    calculator->setObjectName(QStringLiteral("SpeedButton1"));
    calculator->setText(QStringLiteral("Calc"));
    // Without a focus policy the button leaves the focus in the edit being typed in, so opening
    // the calculator does not by itself finish that edit.
    calculator->setFocusPolicy(Qt::NoFocus);
    setHint(calculator, QStringLiteral("A handy little calculator"));
    connect(calculator, &QToolButton::clicked, this, [this] { this->host().showCalculator(); });
    infoRow->addWidget(calculator);
    outer->addWidget(info);
    auto* body = new QHBoxLayout;
    body->setObjectName(QStringLiteral("lineBody"));
    outer->addLayout(body, 1);
    auto* form = new QFormLayout;
    form->setObjectName(QStringLiteral("lineForm"));
    body->addLayout(form, 1);
    // m_lines knows nothing of widgets and reaches the page through these callbacks. They capture
    // this, which is sound because m_lines is a member of the page. The call of focusFirstControl
    // is virtual and runs after construction, so it lands in the subclass.
    m_lines.focusFirstControl = [this] { focusFirstControl(); };
    m_lines.storedTripShown = [this](bool tripLeft) { showStoredTrip(tripLeft); };
    // The Close button is made later, in buildLineControls, hence the test when the callback runs.
    m_lines.focusCloseButton = [this] {
        if (m_close)
            m_close->setFocus();
    };
}

// Call this at the end of a subclass constructor: the conflict words are gathered from the field
// controls bound to the table at that moment, so a control added afterwards would have no words.
// The cast relies on the QVBoxLayout installed by the TripLinesPage constructor; rows are appended
// to it in the order buttons, navigator with search, list.
void TripLinesPage::buildLineControls(const LineControlNames& names, std::vector<ui::GridColumn> columns) {
    auto* outer = static_cast<QVBoxLayout*>(layout());
    auto* row = new QHBoxLayout;
    // The order in std::tie must match the order in which addEditButtons returns its buttons; a
    // swap would still compile and connect Del to Save, for example.
    std::tie(m_add, m_edit, m_del, m_save) = ui::addEditButtons(this, row, QString::fromLatin1(names.prefix));
    m_close = ui::plainButton(this, row, QString::fromLatin1(names.close), QStringLiteral("Close"));
    row->addStretch(1);
    outer->addLayout(row);
    // The lambdas call the page's click methods by virtual dispatch, so Save runs the subclass's
    // saveClick with its catch-up, whether it is reached by the button or by the dialog.
    connect(m_add, &QPushButton::clicked, this, [this] { addClick(); });
    connect(m_edit, &QPushButton::clicked, this, [this] { editClick(); });
    connect(m_del, &QPushButton::clicked, this, [this] { delClick(); });
    connect(m_save, &QPushButton::clicked, this, [this] { saveClick(); });
    connect(m_close, &QPushButton::clicked, this, [this] { closeClick(); });

    db::Table& t = m_lines.table();
    auto* tools = new QHBoxLayout;
    outer->addLayout(tools);
    m_navigator = new ui::DatasetNavigator(this);
    m_navigator->setObjectName(QString::fromLatin1(names.navigator));
    m_navigator->setDataset(&t);
    m_navigator->setVisibleButtons(ui::DatasetNavigator::moveButtons() | ui::DatasetNavigator::Button::Cancel);
    tools->addWidget(m_navigator);
    // Only Cancel needs work from the page, since it concerns the line being edited. The move
    // buttons need no handling in this lambda.
    connect(m_navigator, &ui::DatasetNavigator::clicked, this, [this](ui::DatasetNavigator::Button b) {
        if (b == ui::DatasetNavigator::Button::Cancel)
            m_lines.navigatorCancel();
    });
    m_search = new QLineEdit(this);
    m_search->setObjectName(QString::fromLatin1(names.search));
    m_search->setPlaceholderText(QStringLiteral("Trip #"));
    tools->addWidget(m_search);
    tools->addStretch(1);
    // Save, Del, and a search or a move in the list that saves the line on
    // the way tell a conflict in the words of this page.
    // Save, Del, and a search or a move in the list that saves the line on
    // the way tell a conflict in the words of this page, and check the
    // line's trip code and trip alike.
    m_lines.setConflictWords(data::FieldWords(ui::formFields(*this, t)));
    // textChanged fires on each change of the text, so typing 125 searches for 1, then 12, then
    // 125. When searchLooksUp is false the box is still shown but nothing is connected to it.
    if (names.searchLooksUp)
        connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
            db::Table& rows = m_lines.table();
            // A search moves to another row, so a changed line is posted first. If that post does
            // not succeed the search is given up, as moving on would leave the line the clerk
            // still has to deal with.
            if (rows.modified() && !m_lines.postOnTheWay(true))
                return;  // told; the line stays, or the page shows a stored trip
            TripLines::searchByTripKey(rows, text);
        });
    m_grid = new ui::DatasetGrid(this);
    m_grid->setObjectName(QString::fromLatin1(names.grid));
    m_grid->setDataset(&t, std::move(columns));
    outer->addWidget(m_grid, 1);
    // A changed row that the list has to write goes through m_lines and so gets the same checks
    // and conflict words as Save.
    m_grid->setRowWriter([this](db::Table&) { m_lines.postOnTheWay(false); });
}

// With an empty label the control still exists and stays bound, but it gets no row in the form.
void TripLinesPage::addRow(const QString& label, QWidget* control) {
    if (!label.isEmpty())
        formOf(this)->addRow(label, control);
}

// The edit is bound to the field at creation, so no code copies its text to or from the line. The
// field must belong to the table of m_lines.
QLineEdit* TripLinesPage::textEdit(const char* name, const QString& field, const QString& label) {
    QLineEdit* edit = ui::boundLineEdit(this, QString::fromLatin1(name), m_lines.table(), field);
    addRow(label, edit);
    return edit;
}

// Adds two things to a text edit: the event filter that screens typed characters, and an entry in
// m_numberEdits telling that filter how many decimals to allow. Both are needed; an edit missing
// from the list would take any character.
QLineEdit* TripLinesPage::numberEdit(const char* name, const QString& field, int decimals, const QString& label) {
    QLineEdit* edit = textEdit(name, field, label);
    edit->installEventFilter(this);
    m_numberEdits.emplace_back(edit, decimals);
    // The decimals double as the mark of an amount: with 3, leaving the edit or pressing Enter
    // calls amountLeft. An amount edit made with another number of decimals would no longer
    // trigger the calculation.
    if (decimals == 3)  // the amount edits; the hours edit calculates nothing
        connect(edit, &QLineEdit::editingFinished, this, [this] { amountLeft(); });
    return edit;
}

QLineEdit* TripLinesPage::dateEdit(const char* name, const QString& label) {
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::fromLatin1(name));
    addRow(label, edit);
    // Runs before the binding's own handler: a text that is no date is
    // refused here and the field emptied, so no other date stays behind.
    connect(edit, &QLineEdit::editingFinished, this, [this, edit] { dateLeft(edit); });
    // No pointer is kept here; dateLeft finds the binding again as a child of the edit. Qt runs
    // slots in the order of connection, so this line has to stay below the connect.
    new ui::DateEditBinding(edit, m_lines.table(), m_lines.dateField());
    return edit;
}

// Handles the end of typing in a date edit in three steps: the text must be a date, the day goes
// into the field, and the day must fit the trip. dateAccepted is reached when all three succeed;
// the first and last put the focus back into the edit on failure.
void TripLinesPage::dateLeft(QLineEdit* edit) {
    db::Table& t = m_lines.table();
    const QString text = edit->text().trimmed();
    // An empty text is no error: it is left to the binding's own handler, and dateAccepted is not
    // called.
    if (text.isEmpty())
        return;
    auto* binding = edit->findChild<ui::FieldBinding*>();
    const std::optional<ledgrix::Date> day = TripLines::typedDate(text);
    if (!day) {
        // Whatever the typing left in the field goes: no other date stays.
        if (m_lines.editing())
            t.field(m_lines.dateField()).clear();
        // The refresh shows the field again, which is now empty if the line was being edited. The
        // message below still quotes what was typed, because text was copied before the refresh.
        if (binding)
            binding->refresh();
        ui::showError(ui::invalidValueMessage(db::FieldType::Date, text));
        edit->setFocus();
        return;
    }
    db::Field field = t.field(m_lines.dateField());
    // Writes just when the day differs, so passing through the edit with Tab does not touch the
    // line. isNull is tested first, so asDate is not asked of an empty field.
    if (m_lines.editing() && (field.isNull() || field.asDate() != *day)) {
        field.setValue(Value(*day));
        if (binding)
            binding->refresh();
    }
    // The check is given no date, so the field has to hold the new day before it runs. On a
    // refusal the focus returns to the edit and dateAccepted is skipped.
    if (!m_lines.checkDateInTrip()) {
        edit->setFocus();
        return;
    }
    dateAccepted();
}

// Serves two kinds of watched control: the code list on which Ctrl+X drops an empty line, and the
// number edits. Returning true swallows the event; anything not handled here goes on to
// TripPageWidget.
bool TripLinesPage::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyRelease && watched == m_dropLineList) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_X && key->modifiers() == Qt::ControlModifier && m_lines.dropEmptyLine())
            return true;
    }
    // The first edit that matches decides the result, so its key presses do not reach the base
    // filter. Other controls fall out of the loop to the base call.
    if (event->type() == QEvent::KeyPress) {
        for (const auto& [edit, decimals] : m_numberEdits) {
            if (watched != edit)
                continue;
            const QString typed = static_cast<QKeyEvent*>(event)->text();
            // Arrow keys carry no text and Backspace carries a control character, so both pass
            // here unscreened; otherwise the clerk could not correct a number.
            if (typed.size() != 1 || !typed.at(0).isPrint())
                return false;
            // A null result from ValidReal means the character is refused and the key is
            // swallowed. The edit's text is still the one before the key: typing 5 after 12 in an
            // amount edit asks about '5', "12" and 3 decimals.
            return data::TUtilityProcForm::ValidReal(typed.at(0), edit->text(), decimals).isNull();
        }
    }
    return TripPageWidget::eventFilter(watched, event);
}

// The focus is tested before dropEmptyLine because that call acts on the line; the order keeps
// Ctrl+X elsewhere on the page from dropping it. A page that sets no m_dropLineList, such as
// FuelPage, answers false.
bool TripLinesPage::ctrlXTaken() { return m_dropLineList && m_dropLineList->hasFocus() && m_lines.dropEmptyLine(); }

// close() may refuse, and then the page stays open with its line.
void TripLinesPage::closeClick() {
    if (m_lines.close())
        host().returnToTripPage();
}

void TripLinesPage::focusAddButton() {
    if (m_add)
        m_add->setFocus();
}

// The dates and number come from CurrentTrip, while the key comes from currentTripKey, which
// prefers the row of the trip table.
void TripLinesPage::showTripInfo() {
    const TripInfoTexts texts = MileageInfoLabels(module().CurrentTrip, currentTripKey());
    m_startLabel->setText(texts.startDate);
    m_endLabel->setText(texts.endDate);
    m_numberLabel->setText(texts.tripNumber);
}

// The current row of TripTable wins. The key in CurrentTrip is the fallback for a closed or empty
// table, where there is no row to read a field from.
std::int32_t TripLinesPage::currentTripKey() {
    db::Table& trip = module().TripTable;
    if (trip.active() && !trip.isEmpty())
        return static_cast<std::int32_t>(trip.field(QStringLiteral("TripKey")).asInt());
    return module().CurrentTrip.TripKey;
}

// ---- FuelPage ----------------------------------------------------------------

FuelPage::FuelPage(TripDialogHost& host, QWidget* parent)
    : TripLinesPage(host, data::TripPage::Fuel, LineKind::Fuel, parent) {
    setObjectName(QStringLiteral("PageFuelExpense"));
    data::TzynDataModule& m = module();
    db::Table& fuel = m_lines.table();

    StateLookup = codeCombo(this, "StateLookup");
    // StateLookupClick hangs on fieldWritten and not on the combo's own signal, so the new state
    // is already in the line when it reads the field.
    connect(bindStateCodes(StateLookup, fuel, QStringLiteral("StateID"), QStringLiteral("You must select a state.")),
            &ui::FieldBinding::fieldWritten, this, [this] { StateLookupClick(); });
    addRow(QStringLiteral("State"), StateLookup);
    LogDateEdit = dateEdit("LogDateEdit", QStringLiteral("Log Date"));
    FuelQuantityEdit = numberEdit("FuelQuantityEdit", QStringLiteral("FuelQuantity"), 3, QStringLiteral("Quantity"));
    PricePerUnitEdit = numberEdit("PricePerUnitEdit", QStringLiteral("PricePerUnit"), 3, QStringLiteral("Unit Price"));
    FuelAmountEdit = numberEdit("FuelAmountEdit", QStringLiteral("AmountPaid"), 3, QStringLiteral("Amount"));
    TaxPaidEdit = textEdit("TaxPaidEdit", QStringLiteral("TaxPaid"), QStringLiteral("Tax Paid"));
    TaxPaidEdit->setReadOnly(true);
    TaxPaidEdit->setFocusPolicy(Qt::NoFocus);  // computed; Tab passes it by
    // Drawn on the window's colour, not as a white box to type in, so that a
    // clerk counting the boxes Tab reaches does not count it.
    QPalette readOnly = TaxPaidEdit->palette();
    readOnly.setColor(QPalette::Base, readOnly.color(QPalette::Window));
    TaxPaidEdit->setPalette(readOnly);
    InvoiceNumberEdit = textEdit("InvoiceNumberEdit", QStringLiteral("InvoiceNumber"), QStringLiteral("Invoice"));
    truckStopEdit = textEdit("truckStopEdit", QStringLiteral("TruckStop"), QStringLiteral("Truck Stop"));
    cityEdit = textEdit("cityEdit", QStringLiteral("City"), QStringLiteral("City"));
    FuelCommentEdit = textEdit("FuelCommentEdit", QStringLiteral("Comment"), QStringLiteral("Comment"));
    ItemCodeLookup = codeCombo(this, "ItemCodeLookup");
    // The binding starts without items; enterTrip supplies the source of the codes, since they are
    // read per visit.
    m_codeBinding = new ui::ComboBinding(ItemCodeLookup, fuel, QStringLiteral("ItemCode"));
    addRow(QStringLiteral("Trip Code"), ItemCodeLookup);
    FuelDriverLookup = codeCombo(this, "FuelDriverLookup");
    // Bound like the trip code: the list shows the line's driver whenever the
    // line is read again (an edit, another program's save), and a pick goes
    // into the line at once, so a save never writes a driver the clerk did
    // not choose over the one stored.
    m_driverBinding = new ui::ComboBinding(FuelDriverLookup, fuel, QStringLiteral("DriverKey"));
    addRow(QStringLiteral("Driver"), FuelDriverLookup);

    auto* stops = new QVBoxLayout;
    bodyOf(this)->addLayout(stops, 1);
    tsCityGrid = new ui::DatasetGrid(this);
    tsCityGrid->setObjectName(QStringLiteral("tsCityGrid"));
    // This list shows the shared truckstop table and not the fuel lines; StateLookupClick and
    // enterTrip narrow it by state, and a double click copies a row into the line.
    tsCityGrid->setDataset(&m.tsCityTable,
                           {{QStringLiteral("TruckStop"), QStringLiteral("Truckstop")}, {QStringLiteral("City"), {}}});
    stops->addWidget(tsCityGrid, 1);
    auto* group = new QGroupBox(QStringLiteral("Add Truckstop / City to list"), this);
    auto* groupForm = new QFormLayout(group);
    tsStateLookup = codeCombo(group, "tsStateLookup");
    groupForm->addRow(QStringLiteral("State"), tsStateLookup);
    truckStopAddEdit = new QLineEdit(group);
    truckStopAddEdit->setObjectName(QStringLiteral("truckStopAddEdit"));
    groupForm->addRow(QStringLiteral("Truckstop"), truckStopAddEdit);
    cityAddEdit = new QLineEdit(group);
    cityAddEdit->setObjectName(QStringLiteral("cityAddEdit"));
    groupForm->addRow(QStringLiteral("City"), cityAddEdit);
    auto* groupButtons = new QHBoxLayout;
    tsAddBtn = new QPushButton(QStringLiteral("Add"), group);
    tsAddBtn->setObjectName(QStringLiteral("tsAddBtn"));
    tsSaveBtn = new QPushButton(QStringLiteral("Save"), group);
    tsSaveBtn->setObjectName(QStringLiteral("tsSaveBtn"));
    // Push buttons in a dialog are auto-default in Qt, so without this Enter in a nearby edit
    // could press Add or Save of the truckstop group.
    for (QPushButton* b : {tsAddBtn, tsSaveBtn}) {
        b->setAutoDefault(false);
        groupButtons->addWidget(b);
    }
    groupForm->addRow(groupButtons);
    stops->addWidget(group);
    // The group starts locked; tsAddBtn opens it.
    setTruckStopEntry(false);

    buildLineControls({"Fuel", "fpBtnClose", "DBNavigator5", "ISearchTextF", "fuelGrid", true},
                      {{QStringLiteral("StateID"), QStringLiteral("State")},
                       {QStringLiteral("LogDate"), QStringLiteral("Log Date")},
                       {QStringLiteral("FuelQuantity"), QStringLiteral("Quantity")},
                       {QStringLiteral("PricePerUnit"), QStringLiteral("Unit Price")},
                       {QStringLiteral("AmountPaid"), QStringLiteral("Amount")},
                       {QStringLiteral("TaxPaid"), QStringLiteral("Tax Paid")},
                       {QStringLiteral("TruckStop"), QStringLiteral("Truck Stop")},
                       {QStringLiteral("City"), {}},
                       {QStringLiteral("InvoiceNumber"), QStringLiteral("Invoice")}});
    // These names are aliases for the controls of the base class, not further widgets. They can be
    // set only after buildLineControls has created them.
    FuelAddBtn = m_add;
    FuelEditBtn = m_edit;
    FuelDelBtn = m_del;
    FuelSaveBtn = m_save;
    fpBtnClose = m_close;
    DBNavigator5 = m_navigator;
    ISearchTextF = m_search;
    fuelGrid = m_grid;

    // A new line starts with the default trip code and the first driver chosen.
    m_lines.lineStarted = [this] { selectDefaultCodeAndDriver(); };
    // activated fires for a choice by the user and not for setCurrentIndex, so the preselection in
    // enterTrip and selectDefaultCodeAndDriver does not recompute the tax.
    connect(ItemCodeLookup, &QComboBox::activated, this,
            [this] { m_lines.refreshTaxPaid(selectedItemCodeValue()); });
    connect(tsCityGrid, &QAbstractItemView::doubleClicked, this, [this] { tsCityGridDblClick(); });
    connect(tsAddBtn, &QPushButton::clicked, this, [this] { tsAddBtnClick(); });
    connect(tsSaveBtn, &QPushButton::clicked, this, [this] { tsSaveBtnClick(); });
}

// The tax is refreshed here as it is after a change of state, a picked trip code or a copied
// truckstop.
void FuelPage::dateAccepted() { m_lines.refreshTaxPaid(selectedItemCodeValue()); }

void FuelPage::amountLeft() { m_lines.calculate(selectedItemCodeValue()); }

// Prepares the page for a trip in a fixed order: code list, filters, default code, drivers,
// information row, and last the automatic new line. The new line needs the rest in place, because
// starting it selects from both lists.
void FuelPage::enterTrip(bool /*entering*/) {
    data::TzynDataModule& m = module();
    // The page's own show step limits the code table to the fuel codes.
    m_codeBinding->setItemSource(tripCodeChoices(QStringLiteral("F")));
    const std::int32_t key = currentTripKey();
    primaryMasterIndexes();
    // Filters left on the driver tables are lifted, so the driver list is not cut short by an
    // earlier narrowing. Closed tables are skipped.
    for (db::Dataset* d : {static_cast<db::Dataset*>(&m.TripDriverTable), static_cast<db::Dataset*>(&m.DriverTable)})
        if (d->active())
            m.SetDSFilter(*d, QString(), false);
    if (m.tripDriverQuery.active())
        m.SetDSFilter(m.tripDriverQuery, tripFilter(key), true);
    m.SetDSFilter(m.TripFuelTable, tripFilter(key), true);
    // Until a state is written to a line, the truckstops follow the current row of the state
    // lookup table. An empty lookup table has no StateId to read, hence the extra test.
    if (m.tsCityTable.active() && m.StateLookupTable.active() && !m.StateLookupTable.isEmpty())
        m.SetDSFilter(m.tsCityTable,
                      db::Filter::equals(QStringLiteral("State"), m.StateLookupTable.field(QStringLiteral("StateId")).value()),
                      true);
    const QStringList& values = m_codeBinding->values();
    // Looks for the code TF among the values, not the shown texts. If it stands third, tf is 2 and
    // LookupItemIndex becomes 2 for the whole dialog state; if it is missing, the earlier index is
    // kept.
    const qsizetype tf = values.indexOf(QStringLiteral("TF"));
    if (tf >= 0)
        host().state().LookupItemIndex = static_cast<std::uint16_t>(tf);
    // A kept index may lie beyond a shorter list: index 4 with three codes gives -1, which selects
    // nothing.
    ItemCodeLookup->setCurrentIndex(host().state().LookupItemIndex < values.size() ? host().state().LookupItemIndex
                                                                                   : -1);
    // The source asks for the current trip at each run and does not capture key, so a later
    // catch-up lists the drivers of the trip then shown.
    m_driverBinding->setItemSource([this] { return split(TripLines::fuelDrivers(currentTripKey())); });
    selectFuelDriver(FuelDriverLookup->count() > 0 ? 0 : -1);
    showTripInfo();
    // The click goes through the button, so a disabled Add button starts no line.
    if (host().preferences().DataEntryAutoInsert)
        FuelAddBtn->click();
}

// Undoes the filters on the code and fuel tables set for this page; both tables are shared, and
// other users would otherwise see just the fuel codes and this trip's lines.
void FuelPage::leavePage() {
    data::TzynDataModule& m = module();
    m.SetDSFilter(m.ItemCodeTable, QString(), false);
    m.SetDSFilter(m.TripFuelTable, QString(), false);
}

// Stored or refused, the lists of the page then offer what is stored now (a
// trip code deleted meanwhile no longer).
void FuelPage::saveClick() {
    // The driver and code are read from the lists at this moment; either is an empty string when
    // nothing is selected.
    m_lines.save({selectedFuelDriverValue(), selectedItemCodeValue()});
    ui::catchUpWithOthers();
}

// Also reached from m_lines through the callback set in the base constructor.
void FuelPage::focusFirstControl() { StateLookup->setFocus(); }

// Uses the index that enterTrip stored, checked again here because the code list may have become
// shorter since then. Without drivers the selection is -1.
void FuelPage::selectDefaultCodeAndDriver() {
    const int index = host().state().LookupItemIndex;
    ItemCodeLookup->setCurrentIndex(index < ItemCodeLookup->count() ? index : -1);
    selectFuelDriver(FuelDriverLookup->count() > 0 ? 0 : -1);
}

// Puts a given list in the combo; the texts and values must be set together to keep their
// positions matched.
void FuelPage::setFuelDriverItems(const std::vector<std::pair<QString, QString>>& shownAndValue) {
    const ui::ComboBinding::Choices choices = split(shownAndValue);
    m_driverBinding->setItems(choices.items, choices.values);
}

std::vector<QString> FuelPage::fuelDriverValues() const {
    const QStringList& values = m_driverBinding->values();
    return {values.begin(), values.end()};
}

void FuelPage::selectFuelDriver(int index) { FuelDriverLookup->setCurrentIndex(index); }

// Gives the stored value behind the selection, not the name shown. With values {"7", "12"}, index
// 1 returns "12"; no selection, or an index past the list, returns an empty string.
QString FuelPage::selectedFuelDriverValue() const {
    const int index = FuelDriverLookup->currentIndex();
    const QStringList& values = m_driverBinding->values();
    return index < 0 || index >= values.size() ? QString() : values.at(index);
}

// Works as selectedFuelDriverValue does, on the code list. The result is what the tax refresh and
// the calculation are given.
QString FuelPage::selectedItemCodeValue() const {
    const int index = ItemCodeLookup->currentIndex();
    const QStringList& values = m_codeBinding->values();
    return index < 0 || index >= values.size() ? QString() : values.at(index);
}

void FuelPage::setTruckStopStates(const QStringList& stateIds) {
    tsStateLookup->clear();
    tsStateLookup->addItems(stateIds);
    // Qt selects the first item when an empty combo is filled. Setting -1 makes the clerk choose,
    // and tsSaveBtnClick then passes an empty state as long as no choice is made.
    tsStateLookup->setCurrentIndex(-1);
}

// Takes the state from the line's field, limits the truckstop list to it and refreshes the tax.
// For a line in state OH the list is left with the OH truckstops.
void FuelPage::StateLookupClick() {
    data::TzynDataModule& m = module();
    const QString state = m_lines.table().field(QStringLiteral("StateID")).asString();
    if (m.tsCityTable.active())
        m.SetDSFilter(m.tsCityTable, db::Filter::equals(QStringLiteral("State"), Value(state)), true);
    m_lines.refreshTaxPaid(selectedItemCodeValue());
}

// The copy may be refused; the tax is refreshed only after the line has really taken the
// truckstop.
void FuelPage::tsCityGridDblClick() {
    if (m_lines.copyTruckStop())
        m_lines.refreshTaxPaid(selectedItemCodeValue());
}

// Switches between two states: locked, with Add enabled, and entry, with Save and the three inputs
// enabled. Add and Save are thus not enabled together.
void FuelPage::setTruckStopEntry(bool on) {
    tsSaveBtn->setEnabled(on);
    tsAddBtn->setEnabled(!on);
    for (QWidget* w : {static_cast<QWidget*>(tsStateLookup), static_cast<QWidget*>(truckStopAddEdit),
                       static_cast<QWidget*>(cityAddEdit)})
        w->setEnabled(on);
}

// The entry is opened before the focus is set, since a disabled edit cannot take the focus.
void FuelPage::tsAddBtnClick() {
    setTruckStopEntry(true);
    truckStopAddEdit->setFocus();
}

// On a refusal the entry stays open with the typed texts, so the clerk can correct them. After
// success the group is locked again.
void FuelPage::tsSaveBtnClick() {
    const QString state = tsStateLookup->currentIndex() < 0 ? QString() : tsStateLookup->currentText();
    if (!TripLines::addTruckStop(truckStopAddEdit->text(), cityAddEdit->text(), state))
        return;
    setTruckStopEntry(false);
}

// ---- RoadExpensePage -----------------------------------------------------------

RoadExpensePage::RoadExpensePage(TripDialogHost& host, QWidget* parent)
    : TripLinesPage(host, data::TripPage::RoadExpense, LineKind::Expense, parent) {
    setObjectName(QStringLiteral("PageRoadExpense"));
    data::TzynDataModule& m = module();
    db::Table& t = m_lines.table();
    ORECodeLookup = codeCombo(this, "ORECodeLookup");
    m_codeBinding = new ui::ComboBinding(ORECodeLookup, t, QStringLiteral("ItemCode"));
    // The filter lets eventFilter see the Ctrl+X release on this list, and m_dropLineList tells it
    // which control that is. One without the other has no effect there.
    ORECodeLookup->installEventFilter(this);
    m_dropLineList = ORECodeLookup;
    addRow(QStringLiteral("Trip Code"), ORECodeLookup);
    DescriptionEdit = textEdit("DescriptionEdit", QStringLiteral("ItemDesc"), QStringLiteral("Description"));
    ItemDateEdit = dateEdit("ItemDateEdit", QStringLiteral("Date"));
    expenseQuantityEdit = numberEdit("expenseQuantityEdit", QStringLiteral("Quantity"), 3, QStringLiteral("Quantity"));
    expenseRateEdit = numberEdit("expenseRateEdit", QStringLiteral("Rate"), 3, QStringLiteral("Rate"));
    ItemAmountEdit = numberEdit("ItemAmountEdit", QStringLiteral("ItemAmount"), 3, QStringLiteral("Amount"));
    ItemInvoiceNumberEdit = textEdit("ItemInvoiceNumberEdit", QStringLiteral("InvoiceNumber"), QStringLiteral("Invoice"));
    tripDriverLookupCombo = codeCombo(this, "tripDriverLookupCombo");
    // The line stores the DriverKey while the list shows the Name found in tripDriverQuery, so the
    // choices depend on the trip filter that enterTrip puts on that query.
    new ui::LookupComboBinding(tripDriverLookupCombo, t, QStringLiteral("DriverKey"), m.tripDriverQuery,
                               QStringLiteral("DriverKey"), QStringLiteral("Name"));
    addRow(QStringLiteral("Driver"), tripDriverLookupCombo);
    itemCommentEdit = textEdit("itemCommentEdit", QStringLiteral("Comment"), QStringLiteral("Comment"));

    buildLineControls({"Exp", "oreBtnClose", "DBNavigator6", "ISearchTextE", "expenseGrid", true},
                      {{QStringLiteral("ItemCode"), QStringLiteral("Trip Code")},
                       {QStringLiteral("ItemDesc"), QStringLiteral("Description")},
                       {QStringLiteral("ItemDate"), QStringLiteral("Date")},
                       {QStringLiteral("Quantity"), {}},
                       {QStringLiteral("Rate"), {}},
                       {QStringLiteral("ItemAmount"), QStringLiteral("Amount")}});
    ExpAddBtn = m_add;
    ExpEditBtn = m_edit;
    ExpDelBtn = m_del;
    ExpSaveBtn = m_save;
    oreBtnClose = m_close;
    DBNavigator6 = m_navigator;
    ISearchTextE = m_search;
    expenseGrid = m_grid;
}

// Sets up the trip's drivers and lines, then the codes of category V. If there are none, the page
// still opens, but no line is started automatically.
void RoadExpensePage::enterTrip(bool entering) {
    data::TzynDataModule& m = module();
    const std::int32_t key = currentTripKey();
    // The query is refreshed with no filter on it and is narrowed to this trip afterwards.
    m.SetDSFilter(m.tripDriverQuery, QString(), false);
    m.RefreshTripDriverQuery();
    m.SetDSFilter(m.tripDriverQuery, tripFilter(key), true);
    primaryMasterIndexes();
    m.SetDSFilter(m.TripExpenseTable, tripFilter(key), true);
    m_codeBinding->setItemSource(tripCodeChoices(QStringLiteral("V")));
    const bool noCodes = m_codeBinding->items().isEmpty();
    // The message is tied to entering, so a call with entering false does not repeat it. The
    // missing codes still hold back the automatic line below.
    if (noCodes && entering) {
        ui::showError(QStringLiteral("You must define at least one trip code for other expenses before you can "
                                     "enter expense items.\r\nGo to Utility->Enter Trip Codes on the main program "
                                     "menu to enter trip codes"));
    }
    showTripInfo();
    if (!noCodes && host().preferences().DataEntryAutoInsert)
        ExpAddBtn->click();
}

void RoadExpensePage::leavePage() {
    data::TzynDataModule& m = module();
    // The V codes are read with Narrowed::Yes, which leaves the shared code table filtered to that
    // category until this line.
    m.SetDSFilter(m.ItemCodeTable, QString(), false);
    m.SetDSFilter(m.TripFuelTable, QString(), false);
}

void RoadExpensePage::saveClick() {
    m_lines.save();
    ui::catchUpWithOthers();  // as FuelPage::saveClick
}

void RoadExpensePage::focusFirstControl() { ORECodeLookup->setFocus(); }

// ---- RevenuePage ---------------------------------------------------------------

RevenuePage::RevenuePage(TripDialogHost& host, QWidget* parent)
    : TripLinesPage(host, data::TripPage::Revenue, LineKind::Revenue, parent) {
    setObjectName(QStringLiteral("PageRevenueItems"));
    db::Table& t = m_lines.table();
    revItemCodeLookup = codeCombo(this, "revItemCodeLookup");
    m_codeBinding = new ui::ComboBinding(revItemCodeLookup, t, QStringLiteral("ItemCode"));
    // As on the road expense page, the filter and m_dropLineList together make Ctrl+X on this list
    // drop an empty line.
    revItemCodeLookup->installEventFilter(this);
    m_dropLineList = revItemCodeLookup;
    addRow(QStringLiteral("Trip Code"), revItemCodeLookup);
    revenueDescEdit = textEdit("revenueDescEdit", QStringLiteral("ItemDesc"), QStringLiteral("Description"));
    RevenueDateEdit = dateEdit("RevenueDateEdit", QStringLiteral("Date"));
    RevenueQuantityEdit = numberEdit("RevenueQuantityEdit", QStringLiteral("Quantity"), 3, QStringLiteral("Quantity"));
    RevenueRateEdit = numberEdit("RevenueRateEdit", QStringLiteral("Rate"), 3, QStringLiteral("Rate"));
    RevenueAmountEdit = numberEdit("RevenueAmountEdit", QStringLiteral("RevenueAmount"), 3, QStringLiteral("Amount"));
    // One decimal limits the typing and also keeps the hours out of the calculation: with 1 in
    // place of 3, numberEdit does not connect amountLeft.
    RevenueHoursEdit = numberEdit("RevenueHoursEdit", QStringLiteral("Hours"), 1, QStringLiteral("Hours"));
    RevenueInvoiceEdit = textEdit("RevenueInvoiceEdit", QStringLiteral("InvoiceNumber"), QStringLiteral("Invoice"));
    revenueCommentEdit = textEdit("revenueCommentEdit", QStringLiteral("Comment"), QStringLiteral("Comment"));

    // The revenue search box looks nothing up.
    buildLineControls({"rev", "revenueBtnClose", "DBNavigator7", "ISearchTextR", "revenueGrid", false},
                      {{QStringLiteral("ItemCode"), QStringLiteral("Trip Code")},
                       {QStringLiteral("ItemDate"), QStringLiteral("Date")},
                       {QStringLiteral("Quantity"), {}},
                       {QStringLiteral("Rate"), {}},
                       {QStringLiteral("RevenueAmount"), QStringLiteral("Amount")},
                       {QStringLiteral("Hours"), {}}});
    revAddBtn = m_add;
    revEditBtn = m_edit;
    revDelBtn = m_del;
    revSaveBtn = m_save;
    revenueBtnClose = m_close;
    DBNavigator7 = m_navigator;
    ISearchTextR = m_search;
    revenueGrid = m_grid;
}

// Follows the road expense page with the codes of category R, but leaves tripDriverQuery alone, as
// this page has no driver list.
void RevenuePage::enterTrip(bool entering) {
    data::TzynDataModule& m = module();
    const std::int32_t key = currentTripKey();
    primaryMasterIndexes();
    m.SetDSFilter(m.TripRevenueTable, tripFilter(key), true);
    // Narrowed::No lifts the code filter straight after each reading, so the shared code table is
    // not left showing only the R codes.
    m_codeBinding->setItemSource(tripCodeChoices(QStringLiteral("R"), Narrowed::No));
    const bool noCodes = m_codeBinding->items().isEmpty();
    if (noCodes && entering) {
        ui::showError(QStringLiteral("You must define at least one trip code for revenue before you can enter "
                                     "revenue items.\r\nGo to Utility->Enter Trip Codes on the main program menu to "
                                     "enter trip codes"));
    }
    showTripInfo();
    // Tests noCodes without regard to entering, so a line that could be given no trip code is not
    // started.
    if (!noCodes && host().preferences().DataEntryAutoInsert)
        revAddBtn->click();
}

void RevenuePage::saveClick() {
    m_lines.save();
    ui::catchUpWithOthers();  // as FuelPage::saveClick
}

void RevenuePage::focusFirstControl() { revItemCodeLookup->setFocus(); }

}  // namespace ledgrix::entry
