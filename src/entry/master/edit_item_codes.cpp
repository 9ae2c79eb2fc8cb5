/*
 * Builds the dialog for trip codes, with its controls bound to the shared ItemCodeTable. Button
 * and navigator clicks are passed on to m_items, which holds the rules. Control also runs the
 * other way: m_items calls back through lockSetChanged when the code, category and flag controls
 * are to be enabled or disabled. That callback is connected once the controls exist and is cut
 * again in the destructor.
 */
#include "entry/master/edit_item_codes.h"

#include "data/data_module.h"
#include "entry/master/company_editor.h"
#include "platform/ui/control_helpers.h"
#include "platform/ui/dataset_model.h"
#include "platform/ui/field_binding.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace ledgrix::entry {

namespace {

// The two lists pair by position, so a row holding "V" reads "Expense". Both the list column and
// the category box use them, which keeps their wording the same; a new category needs an entry at
// the same index in each list.
const QStringList CategoryWords = {QStringLiteral("Fuel"), QStringLiteral("Expense"), QStringLiteral("Revenue")};
const QStringList CategoryCodes = {QStringLiteral("F"), QStringLiteral("V"), QStringLiteral("R")};

}  // namespace

// As a base class, the form is constructed before m_items, so its constructor may store the
// reference but must not use the editor yet.
TEditItemCodes::TEditItemCodes(QWidget* owner)
    : MasterEditorForm(m_items, owner), m_items(globalPreferencesTarget()) {
    setObjectName(QStringLiteral("EditItemCodes"));
    setWindowTitle(QStringLiteral("Trip Code Edit"));
    db::Table& t = data::zynDataModule().ItemCodeTable;

    Texts texts;
    texts.heading = QStringLiteral("Trip Code Edit");
    texts.searchLabel = QStringLiteral("&Search");
    texts.searchHint = QStringLiteral("Begin typing an item code to search for that item");
    texts.addHint = QStringLiteral("Add an item code");
    texts.editHint = QStringLiteral("Edit the current item code");
    texts.delHint = QStringLiteral("Delete the current item code");
    texts.saveHint = QStringLiteral("Save changes to the Item Code table");
    // Every field of the table, titled as the controls that edit it.
    QGridLayout* grid = buildFrame(texts,
                                   {{QStringLiteral("ItemCode"), QStringLiteral("Code")},
                                    {QStringLiteral("ItemCodeDesc"), QStringLiteral("Description")},
                                    {QStringLiteral("ItemCodeCategory"), QStringLiteral("Code Category"),
                                     ui::choiceWords(CategoryWords, CategoryCodes)},
                                    {QStringLiteral("ItemTaxable"), QStringLiteral("Taxed at pump"), ui::checkWords()},
                                    {QStringLiteral("TractorFuel"), QStringLiteral("Tractor Fuel"), ui::checkWords()}},
                                   ItemCodeStatusBar, QStringLiteral("ItemCodeStatusBar"));
    using B = ui::DatasetNavigator::Button;
    // Narrows the navigator to the move buttons plus Post, Cancel and Refresh. Adding a code goes
    // through AddBtnClick, so that m_items.addCode runs.
    DBNavigator1->setVisibleButtons(ui::DatasetNavigator::moveButtons() | B::Post | B::Cancel | B::Refresh);
    // closeBtn is a second pointer to the base form's button, not another button; a change made
    // through either shows in both.
    closeBtn = CloseBtn;
    closeBtn->setObjectName(QStringLiteral("closeBtn"));

    ItemCodeEdit = new QLineEdit(this);
    ItemCodeEdit->setObjectName(QStringLiteral("ItemCodeEdit"));
    setHint(ItemCodeEdit, QStringLiteral("Enter the item code identifier"));
    // The field name passed to a binding decides which column the control edits; the member and
    // object names play no part in it.
    new ui::EditBinding(ItemCodeEdit, t, QStringLiteral("ItemCode"));
    grid->addWidget(new QLabel(QStringLiteral("Code"), this), 0, 0);
    grid->addWidget(ItemCodeEdit, 0, 1);

    ItemCodeDescEdit = new QLineEdit(this);
    ItemCodeDescEdit->setObjectName(QStringLiteral("ItemCodeDescEdit"));
    setHint(ItemCodeDescEdit, QStringLiteral("Enter the description of the item"));
    new ui::EditBinding(ItemCodeDescEdit, t, QStringLiteral("ItemCodeDesc"));
    grid->addWidget(new QLabel(QStringLiteral("Description"), this), 1, 0);
    grid->addWidget(ItemCodeDescEdit, 1, 1);

    ItemCodeCatSelect = new QComboBox(this);
    ItemCodeCatSelect->setObjectName(QStringLiteral("ItemCodeCatSelect"));
    setHint(ItemCodeCatSelect, QStringLiteral("Select the trip code category: fuel, expense, revenue"));
    new ui::ComboBinding(ItemCodeCatSelect, t, QStringLiteral("ItemCodeCategory"), CategoryWords, CategoryCodes);
    ui::addLabelledField(grid, 2, QStringLiteral("Code Ca&tegory"), ItemCodeCatSelect);

    // The two flags share one frame because they are read together, as the note below explains.
    // Their check boxes are laid out inside the frame, and the frame takes a single grid cell two
    // columns wide.
    FuelTypeOptions = new QGroupBox(QStringLiteral("Fuel Type Options "), this);
    auto* flags = new QVBoxLayout(FuelTypeOptions);
    RzDBCheckBox1 = new QCheckBox(QStringLiteral("Tractor Fuel"), FuelTypeOptions);
    RzDBCheckBox1->setObjectName(QStringLiteral("RzDBCheckBox1"));
    setHint(RzDBCheckBox1, QStringLiteral("If checked this is a taxable item"));
    new ui::CheckBinding(RzDBCheckBox1, t, QStringLiteral("TractorFuel"));
    ItemTaxableEdit = new QCheckBox(QStringLiteral("Taxed at pump "), FuelTypeOptions);
    ItemTaxableEdit->setObjectName(QStringLiteral("ItemTaxableEdit"));
    setHint(ItemTaxableEdit, QStringLiteral("If checked this is a taxable item"));
    new ui::CheckBinding(ItemTaxableEdit, t, QStringLiteral("ItemTaxable"));
    flags->addWidget(RzDBCheckBox1);
    flags->addWidget(ItemTaxableEdit);
    grid->addWidget(FuelTypeOptions, 3, 0, 1, 2);

    auto* note = new QLabel(
        QStringLiteral("The taxable flag applies to fuel codes only and is ignored for expense and revenue codes. "
                       "Together with the tractor fuel flag it defines fuel types that are or are not taxed at the "
                       "pump. Usually the one tractor fuel code \"TF\" is taxable; fuel bought where no tax is paid "
                       "at the pump can get a second tractor fuel code that is not taxed at the pump."),
        this);
    note->setWordWrap(true);
    grid->addWidget(note, 4, 0, 1, 2);

    // Set after all the controls are built, since applyLockSet dereferences four of them. The
    // lambda holds a bare this, so it must not outlive the dialog.
    m_items.lockSetChanged = [this](bool enabled) { applyLockSet(enabled); };
    watchKeys();
}

// m_items still exists while this body runs. Clearing the callback first means that nothing it
// does during teardown can reach applyLockSet on a half-destroyed dialog.
TEditItemCodes::~TEditItemCodes() { m_items.lockSetChanged = nullptr; }

void TEditItemCodes::applyLockSet(bool enabled) {
    // The description box is left out on purpose of the set, so its text stays editable while the
    // code, category and both flags are locked. The list type is spelled out because the pointers
    // have different types and a bare braced list would not compile.
    for (QWidget* w : std::initializer_list<QWidget*>{ItemCodeEdit, ItemCodeCatSelect, ItemTaxableEdit, RzDBCheckBox1})
        w->setEnabled(enabled);
}

// Goes to addCode so that the editor, not the form, decides how a new row starts.
void TEditItemCodes::AddBtnClick() { m_items.addCode(); }

// A new or edited row starts at the code, the field that identifies it.
void TEditItemCodes::focusKeyBox() { ItemCodeEdit->setFocus(); }

void TEditItemCodes::navigatorClicked(ui::DatasetNavigator::Button button) {
    (void)button;
    // The editor is told only that a click happened, not which button, so its response has to come
    // from the state it finds.
    m_items.navigatorClicked();
}

}  // namespace ledgrix::entry
