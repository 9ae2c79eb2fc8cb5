/*
 * Edits the tax agency records of states and provinces in one dialog, with a searchable list, two
 * panels of bound fields and a column of buttons. The controls bind directly to StateTable, while
 * adding, deleting, saving and closing go through m_editor. Moves in the list and the navigator's
 * writes use one guarded save, so conflicts are told in the words of this form. Keys pass through
 * eventFilter before the controls get them: editor keys are noted on press and run on release, and
 * number and phone boxes filter what is typed. Showing activates the editor once, and done
 * finishes it once.
 */
#include "entry/rates/edit_state.h"

#include "entry/master/company_editor.h"
#include "entry/rates/edit_truck_rates.h"
#include "entry/master/phone_box.h"
#include "platform/db/errors.h"
#include "platform/ui/dataset_model.h"
#include "platform/ui/dataset_navigator.h"
#include "platform/ui/control_helpers.h"
#include "platform/ui/field_binding.h"
#include "platform/ui/key_filter.h"
#include "platform/ui/message_service.h"

#include <QComboBox>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>
#include <optional>

namespace ledgrix::entry {

// The order counts: the panels create the controls, then the keys, the conflict words and the
// event filters are attached to what exists by then.
TEditState::TEditState(QWidget* owner)
    : QDialog(owner),
      m_editor(data::zynDataModule(), data::DBTools(), globalPreferencesTarget()),
      m_keys(this) {
    setObjectName(QStringLiteral("EditState"));
    setWindowTitle(QStringLiteral("Edit State Tax"));

    auto* layout = new QVBoxLayout(this);
    auto* body = new QHBoxLayout;
    layout->addLayout(body, 1);
    body->addWidget(buildLeftSide(), 2);
    auto* panels = new QVBoxLayout;
    panels->addWidget(buildUpperPanel());
    panels->addWidget(buildLowerPanel());
    panels->addStretch(1);
    body->addLayout(panels, 3);
    body->addWidget(buildButtons());

    StateAgencyStatusBar = new QStatusBar(this);
    StateAgencyStatusBar->setObjectName(QStringLiteral("StateAgencyStatusBar"));
    StateAgencyStatusBar->setSizeGripEnabled(false);
    layout->addWidget(StateAgencyStatusBar);
    // The keys share the handlers of the buttons. Cancel has no button in the column and goes
    // straight to the editor, and close clicks its button, so it does nothing while that button is
    // disabled.
    m_keys.add = [this] { AddBtnClick(); };
    m_keys.del = [this] { DelBtnClick(); };
    m_keys.edit = [this] { EditBtnClick(); };
    m_keys.save = [this] { SaveBtnClick(); };
    m_keys.cancel = [this] { m_editor.cancelEntry(); };
    m_keys.close = [this] { closeBtn->click(); };
    m_keys.statusBar = StateAgencyStatusBar;
    // The buttons, the navigator and the moves in the list save through the
    // one guarded save, in the words of this form.
    const data::FieldWords words(ui::formFields(*this, m_editor.states()));
    // The words are read from the finished form, so the panels must have been built before this
    // point.
    m_editor.setConflictWords(words);
    const data::GuardedSave save(words);
    // The lambdas hold their own copies of the save, because the local one ends with the
    // constructor.
    DBNavigator1->setWrites([save](db::Table& t) { save.post(t); }, [save](db::Table& t) { save.remove(t); });
    StateGrid->setRowWriter([save](db::Table& t) { save.post(t); });

    // The dialog sees its keys before any of its controls does.
    installEventFilter(this);
    // Stays last: a control created after this loop would get its keys without passing through
    // eventFilter.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

TEditState::~TEditState() = default;

// ---- building

QWidget* TEditState::buildUpperPanel() {
    db::Table& states = data::zynDataModule().StateTable;
    auto* panel = new QWidget(this);
    auto* box = new QVBoxLayout(panel);
    box->addWidget(ui::headingLabel(QStringLiteral("State Agency Edit"), panel));
    auto* grid = new QGridLayout;
    box->addLayout(grid);
    int row = 0;
    // Puts a control with its caption on the next grid row, so the order of the calls below is the
    // order on screen.
    auto place = [&](QWidget* control, const char* caption) {
        ui::addLabelledField(grid, row, QString::fromUtf8(caption), control);
        ++row;
    };
    // Creates one text box, stores it in the member passed by reference and ties it to a field of
    // StateTable. The object name repeats the member's name.
    auto edit = [&](QLineEdit*& control, const char* name, const char* field, const char* caption,
                    const char* tip) {
        control = new QLineEdit(panel);
        control->setObjectName(QString::fromLatin1(name));
        ui::setHint(control, QString::fromUtf8(tip));
        new ui::EditBinding(control, states, QString::fromLatin1(field));
        place(control, caption);
    };
    // This is the code of the record itself, where AddBtnClick and EditBtnClick put the focus; the
    // State/Province list further down is part of the agency's address.
    edit(StateIdEdit, "StateIdEdit", "StateId", "&State / Province Code", "");
    edit(AgencyEdit, "AgencyEdit", "TaxAgency", "A&gency", "Enter tax agency name");
    edit(AddressEdit, "AddressEdit", "Address1", "&Address", "Enter tax agency address");
    edit(MoreAddressEdit, "MoreAddressEdit", "Address2", "A&dditional Address", "Enter additional address information");
    edit(CityEdit, "CityEdit", "City", "&City", "Enter tax agency city");
    StateEdit = new QComboBox(panel);
    StateEdit->setObjectName(QStringLiteral("StateEdit"));
    ui::setHint(StateEdit, QStringLiteral("Select state or province"));
    // Fills the State field from StateLookupTable. Both lookup names are StateId, so what is shown
    // and what is stored are the same code.
    new ui::LookupComboBinding(StateEdit, states, QStringLiteral("State"), data::zynDataModule().StateLookupTable,
                               QStringLiteral("StateId"), QStringLiteral("StateId"));
    place(StateEdit, "State/Province");
    edit(ZipEdit, "ZipEdit", "Zip", "&Zip / Postal Code", "Enter zip or postal code");
    edit(AccountNumberEdit, "AccountNumberEdit", "StateAccountNumber", "State Account Number", "");
    edit(TaxIDNumberEdit, "TaxIDNumberEdit", "StateIdNumber", "State Tax ID Number", "");
    edit(ContactEdit, "ContactEdit", "Contact", "Co&ntact", "Enter name of contact individual or organization");
    edit(PhoneEdit, "PhoneEdit", "Phone", "&Phone", "");
    edit(FaxEdit, "FaxEdit", "Fax", "Fa&x", "");
    edit(EmailEdit, "EmailEdit", "Email", "E&mail", "Enter contact email address");
    edit(StateNameEdit, "StateNameEdit", "StateName", "State Full Name", "");
    return panel;
}

QWidget* TEditState::buildLowerPanel() {
    db::Table& states = data::zynDataModule().StateTable;
    auto* panel = new QWidget(this);
    auto* box = new QVBoxLayout(panel);
    box->addWidget(ui::headingLabel(QStringLiteral("State Tax Edit"), panel));
    auto* grid = new QGridLayout;
    box->addLayout(grid);
    int cell = 0;  // two label-control pairs a row
    // Places a label and its control in the next free pair of columns. Cell 5, for example, lands
    // in row 2 with the label in column 2 and the control in column 3.
    auto place = [&](QWidget* control, const QString& caption, const QString& labelTip = QString()) {
        auto* label = new QLabel(caption, panel);
        label->setBuddy(control);
        ui::setHint(label, labelTip);
        const int row = cell / 2;
        const int column = (cell % 2) * 2;
        grid->addWidget(label, row, column);
        grid->addWidget(control, row, column + 1);
        ++cell;
    };
    // Builds a list from the entry in letterChoices whose control name equals `name`; the entry
    // supplies the field, the texts shown and the letters stored. Without a matching entry the
    // member is left as it was and no cell is used up, so the names here and in letterChoices must
    // agree.
    auto list = [&](QComboBox*& control, const char* name) {
        for (const LetterChoice& choice : StateAgencyEditor::letterChoices()) {
            if (qstrcmp(choice.control, name) != 0)
                continue;
            control = new QComboBox(panel);
            control->setObjectName(QString::fromLatin1(choice.control));
            ui::setHint(control, QString::fromLatin1(choice.hint));
            new ui::ComboBinding(control, states, QString::fromLatin1(choice.field), choice.texts, choice.letters);
            // Kept by object name for letterList, which finds a list without knowing its member.
            m_letterLists[control->objectName()] = control;
            const bool ifta = qstrcmp(name, "IFTAEntityCombo") == 0;
            place(control, QString::fromUtf8(choice.label),
                  ifta ? QStringLiteral("Y if this tax entity belongs to IFTA otherwise N") : QString());
            return;
        }
    };
    // Returns the binding so that a caller can add a rule to it, as the IFTA description does with
    // upper case.
    auto edit = [&](QLineEdit*& control, const char* name, const char* field, const char* caption) {
        control = new QLineEdit(panel);
        control->setObjectName(QString::fromLatin1(name));
        auto* binding = new ui::EditBinding(control, states, QString::fromLatin1(field));
        place(control, QString::fromUtf8(caption));
        return binding;
    };
    // The calls fill the grid from left to right, two to a row; inserting one shifts the fields
    // after it.
    list(UOMSelect, "UOMSelect");
    list(FuelTypeSelect, "FuelTypeSelect");
    list(FrequencySelect, "FrequencySelect");
    edit(DueByEdit, "DueByEdit", "DueBy", "Due By");
    list(IFTAEntityCombo, "IFTAEntityCombo");
    list(selectWhichTaxMiles, "selectWhichTaxMiles");
    edit(IFTAFueldDescriptionEdit, "IFTAFueldDescriptionEdit", "IFTAFuelDescription", "IFTA Fuel Description")
        ->setCharCase(ui::EditBinding::CharCase::Upper);
    edit(IFTASortOrderEdit, "IFTASortOrderEdit", "IFTASortOrder", "Sort Order");
    edit(WDTRateEdit, "WDTRateEdit", "WDTDefaultRate", "Default Mileage Tax Rate");
    list(TaxMethodSelect, "TaxMethodSelect");
    list(mileageTypeSelect, "mileageTypeSelect");
    list(WDTEditCombo, "WDTEditCombo");
    list(ReportTypeSelect, "ReportTypeSelect");
    list(TaxBasisSelect, "TaxBasisSelect");
    list(PayAtPumpSelect, "PayAtPumpSelect");
    list(fuelSurchargeCombo, "fuelSurchargeCombo");
    edit(SurchargeTaxRateEdit, "SurchargeTaxRateEdit", "FuelSurchargeRate", "Fuel Surcharge Rate");
    list(selectWhichMilesTaxFuel, "selectWhichMilesTaxFuel");
    return panel;
}

QWidget* TEditState::buildLeftSide() {
    db::Table& states = data::zynDataModule().StateTable;
    auto* side = new QWidget(this);
    auto* box = new QVBoxLayout(side);
    StatusBar1 = new QStatusBar(side);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    StatusBar1->addWidget(new QLabel(QStringLiteral("Current States / Provinces"), StatusBar1), 1);
    box->addWidget(StatusBar1);

    StateGrid = new ui::DatasetGrid(side);
    StateGrid->setObjectName(QStringLiteral("StateGrid"));
    StateGrid->setDataset(&states);
    // Records are changed in the panels, not in the list. Moving to another row still saves the
    // current one, through the row writer set in the constructor.
    StateGrid->setEditable(false);
    StateGrid->setSelectionBehavior(QAbstractItemView::SelectRows);
    StateGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    box->addWidget(StateGrid, 1);

    auto* searchLine = new QHBoxLayout;
    iSearch = new QLineEdit(side);
    iSearch->setObjectName(QStringLiteral("iSearch"));
    auto* searchLabel = new QLabel(QStringLiteral("Searc&h"), side);
    searchLabel->setBuddy(iSearch);
    searchLine->addWidget(searchLabel);
    searchLine->addWidget(iSearch, 1);
    box->addLayout(searchLine);
    // Searches again on each change of the text, including when it is emptied.
    connect(iSearch, &QLineEdit::textChanged, this, [this](const QString& text) { m_editor.search(text); });

    DBNavigator1 = new ui::DatasetNavigator(side);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    using B = ui::DatasetNavigator::Button;
    // Delete is not among the buttons added here; deleting is left to DelBtn, which goes through
    // m_editor.
    DBNavigator1->setVisibleButtons(ui::DatasetNavigator::moveButtons() | B::Insert | B::Edit | B::Post | B::Cancel
                                    | B::Refresh);
    DBNavigator1->setDataset(&states);
    // Puts the cursor in the code box after Insert or Edit, as the Add and Edit buttons do.
    connect(DBNavigator1, &ui::DatasetNavigator::clicked, this, [this](ui::DatasetNavigator::Button button) {
        if (button == ui::DatasetNavigator::Button::Insert || button == ui::DatasetNavigator::Button::Edit)
            StateIdEdit->setFocus();
    });
    box->addWidget(DBNavigator1);
    return side;
}

QWidget* TEditState::buildButtons() {
    auto* column = new QWidget(this);
    auto* box = new QVBoxLayout(column);
    auto button = [&](QPushButton*& control, const char* name, const char* caption, const char* tip) {
        control = new QPushButton(QString::fromUtf8(caption), column);
        control->setObjectName(QString::fromLatin1(name));
        // In a QDialog, Enter would otherwise press one of these buttons while the clerk is typing
        // in a field.
        control->setAutoDefault(false);
        ui::setHint(control, QString::fromUtf8(tip));
        box->addWidget(control);
    };
    button(AddBtn, "AddBtn", "Add", "Add a New State Tax Record");
    button(EditBtn, "EditBtn", "Ed&it", "Modify the Current State Tax Entry");
    button(DelBtn, "DelBtn", "D&el", "Delete the Current State Tax Entry");
    button(SaveBtn, "SaveBtn", "Sa&ve", "Save the Current State Tax Entry");
    button(closeBtn, "closeBtn", "C&lose", "");
    button(EditTruckRateBtn, "EditTruckRateBtn", "Edit Truck &Rate", "");
    box->addStretch(1);
    connect(AddBtn, &QPushButton::clicked, this, &TEditState::AddBtnClick);
    connect(EditBtn, &QPushButton::clicked, this, &TEditState::EditBtnClick);
    connect(DelBtn, &QPushButton::clicked, this, &TEditState::DelBtnClick);
    connect(SaveBtn, &QPushButton::clicked, this, &TEditState::SaveBtnClick);
    connect(closeBtn, &QPushButton::clicked, this, &TEditState::closeBtnClick);
    connect(EditTruckRateBtn, &QPushButton::clicked, this, &TEditState::EditTruckRateBtnClick);
    return column;
}

// Returns nullptr for a name that buildLowerPanel did not register, so a caller must test the
// result.
QComboBox* TEditState::letterList(const QString& name) const {
    const auto it = m_letterLists.find(name);
    return it == m_letterLists.end() ? nullptr : it->second;
}

// ---- showing and closing

void TEditState::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (m_prepared)
        return;
    // Set before the editor starts, so a failed start is not tried again on a later show. The
    // failure is told and the dialog stays open; if activate throws, show is skipped.
    m_prepared = true;
    try {
        m_editor.activate();
        m_editor.show();
    } catch (const std::exception& e) {
        ui::showError(db::clerkText(e));
    }
    StateGrid->setFocus();
}

// Runs closeCheck while the editor is still at work, because done finishes it.
void TEditState::closeBtnClick() {
    m_editor.closeCheck();
    done(QDialog::Rejected);
}

// Sends Escape and the window's close box through closeCheck as well. There is no loop, since
// closeBtnClick calls done and not reject.
void TEditState::reject() { closeBtnClick(); }

void TEditState::done(int result) {
    if (!m_finished) {
        // Set before finish runs, so an error there is told once and the dialog can still close.
        m_finished = true;
        try {
            m_editor.finish();
        } catch (const std::exception& e) {
            ui::showError(db::clerkText(e));
        }
    }
    QDialog::done(result);
}

// ---- buttons

void TEditState::AddBtnClick() {
    // An error is told here, and the focus goes to the code box whether or not a record was added.
    try {
        m_editor.add();
    } catch (const std::exception& e) {
        ui::showError(db::clerkText(e));
    }
    StateIdEdit->setFocus();
}

void TEditState::EditBtnClick() {
    m_editor.edit();
    StateIdEdit->setFocus();
}

void TEditState::DelBtnClick() { m_editor.deleteCurrent(); }

void TEditState::SaveBtnClick() { m_editor.save(); }

// Opens the truck tables, runs the truck rate dialog on top of this one, then closes the tables
// and returns to the agency the clerk came from.
void TEditState::EditTruckRateBtnClick() {
    data::TzynDataModule& m = data::zynDataModule();
    // Opened as they stand: a missing table is not created here.
    try {
        for (db::Table* t : {&m.TruckRateTable, &m.TruckTable})
            if (!t->active())
                t->open();
    } catch (const std::exception& e) {
        ui::showError(db::clerkText(e));
        // If the second table fails to open, the first is already open, so both are checked and
        // whatever is open gets closed.
        for (db::Table* t : {&m.TruckRateTable, &m.TruckTable})
            if (t->active())
                data::DBTools().CloseTable(*t);
        return;
    }
    // The rate list narrows the agencies to its own and moves among them:
    // afterwards the editor stands on the agency it was opened from again,
    // the focus on its button.
    db::Table& states = m_editor.states();
    // A bookmark is taken only when there is a row to mark; a closed or empty table leaves it
    // unset and the return below is skipped.
    const std::optional<db::Bookmark> opener =
        states.active() && !states.isEmpty() ? std::optional(states.bookmark()) : std::nullopt;
    auto* rates = new TEditTruckRates(this);
    // The shared pointer is valid just while the dialog runs, and it is cleared before the dialog
    // is deleted.
    EditTruckRates = rates;
    ui::showModal(*rates, [rates] { return rates->exec(); });
    EditTruckRates = nullptr;
    delete rates;
    // Closed after the dialog is gone, so none of its controls is still showing these tables.
    data::DBTools().CloseTable(m.TruckRateTable);
    data::DBTools().CloseTable(m.TruckTable);
    // Checked again because the table may have been closed or the marked row may have gone in the
    // meantime.
    if (opener && states.active() && states.bookmarkValid(*opener))
        states.gotoBookmark(*opener);
    EditTruckRateBtn->setFocus();
}

// ---- field rules and keys

void TEditState::agencyLeft() {
    // Runs when the agency box loses the focus and tidies the name through agencyText. Outside an
    // edit it does nothing, so merely passing through the box does not change a record.
    db::Table& states = m_editor.states();
    if (!m_editor.editing())
        return;
    const QString text = AgencyEdit->text();
    const QString proper = StateAgencyEditor::agencyText(text);
    // Written to the field and only when the text differs, which spares a needless change to the
    // record.
    if (proper != text)
        states.field(QStringLiteral("TaxAgency")).setValue(db::Value(proper));
}

// Decides whether a key press stops here; the result becomes that of eventFilter, so true keeps
// the key from the box. Keys without a single character, such as the arrows, pass through.
bool TEditState::keyFilter(QLineEdit* edit, QKeyEvent* event) {
    const QString typed = event->text();
    if (typed.size() != 1)
        return false;
    if (edit == PhoneEdit || edit == FaxEdit)
        return phoneBoxKeyPress(*edit, *event);
    // The mileage tax rate takes 5 decimals. The 4 are for the surcharge rate, the one other box
    // that gets this far.
    const int decimals = edit == WDTRateEdit ? 5 : 4;
    // ValidReal answers with a null character for a key it refuses, which is turned into false
    // here.
    return ui::filteredKeyPress(*edit, *event, [decimals](QChar key, const QString& text) {
        return !data::TUtilityProcForm::ValidReal(key, text, decimals).isNull();
    });
}

// Sees the events of the dialog and of the controls it had at construction. True ends an event
// here; the rest goes on to the control.
bool TEditState::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress: {
        auto* key = static_cast<QKeyEvent*>(event);
        // The editor keys act when released.
        if (m_keys.takes(*key)) {
            // Auto-repeat does not set the key again. An editor key is swallowed even when
            // repeated, so a held key never types into a field.
            if (!key->isAutoRepeat())
                m_pressedKey = key->key();
            return true;
        }
        // These four are QLineEdit members, which is what makes the cast valid.
        if (watched == PhoneEdit || watched == FaxEdit || watched == WDTRateEdit || watched == SurchargeTaxRateEdit)
            return keyFilter(static_cast<QLineEdit*>(watched), key);
        break;
    }
    case QEvent::KeyRelease: {
        auto* key = static_cast<QKeyEvent*>(event);
        // Only a key pressed here: the release of one that closed a message box is not ours.
        if (!key->isAutoRepeat() && m_pressedKey != 0 && key->key() == m_pressedKey) {
            // Cleared before the action runs, because the action may open a message box or close
            // the dialog, and a further release arriving meanwhile must not start it again.
            const int pressed = m_pressedKey;
            m_pressedKey = 0;
            m_keys.run(pressed);
            return true;
        }
        break;
    }
    case QEvent::FocusOut:
        // Leaving a box applies its rule but does not consume the event, so the control still
        // handles the loss of focus itself.
        if (watched == AgencyEdit)
            agencyLeft();
        else if (watched == WDTRateEdit)
            m_editor.wdtRateLeft(WDTRateEdit->text());
        break;
    default:
        break;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace ledgrix::entry
