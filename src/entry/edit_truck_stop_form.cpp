/*
 * Builds the truck stop dialog and passes what the clerk does to m_stops. The grid, the navigator
 * and the three field bindings are given the same tsCityTable. Buttons and Ctrl shortcuts lead to
 * the same click methods, and typing in iSearch goes to m_stops.search. The first show calls
 * m_stops.activate, and closeBtnClick calls m_stops.close once before the dialog goes; the event
 * filter reaches that method as well.
 */
#include "entry/edit_truck_stop_form.h"

#include "data/data_module.h"
#include "entry/company_editor.h"
#include "entry/master_editor_form.h"
#include "platform/ui/field_binding.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace ledgrix::entry {

TEditTruckStopForm::TEditTruckStopForm(QWidget* owner) : QDialog(owner), m_stops(globalPreferencesTarget()) {
    setObjectName(QStringLiteral("EditTruckStopForm"));
    setWindowTitle(QStringLiteral("Truck Stop Edit"));
    data::TzynDataModule& m = data::zynDataModule();
    db::Table& t = m.tsCityTable;

    auto* outer = new QVBoxLayout(this);
    auto* halves = new QHBoxLayout;
    outer->addLayout(halves, 1);

    auto* left = new QVBoxLayout;
    halves->addLayout(left, 1);
    iSearch = ui::addSearchLine(left, this, QStringLiteral("&Search"), QStringLiteral("iSearch"));
    DBNavigator1 = new ui::DatasetNavigator(this);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    DBNavigator1->setDataset(&t);
    DBNavigator1->setVisibleButtons(ui::DatasetNavigator::Button::Cancel);
    left->addWidget(DBNavigator1);
    RxDBGrid1 = new ui::DatasetGrid(this);
    RxDBGrid1->setObjectName(QStringLiteral("RxDBGrid1"));
    RxDBGrid1->setDataset(&t, {{QStringLiteral("State"), QString()},
                               {QStringLiteral("City"), QString()},
                               {QStringLiteral("TruckStop"), QStringLiteral("Truck Stop")}});
    left->addWidget(RxDBGrid1, 1);

    auto* right = new QVBoxLayout;
    halves->addLayout(right, 1);
    auto* form = new QFormLayout;
    right->addLayout(form);
    tsTruckStopEdit = new QLineEdit(this);
    tsTruckStopEdit->setObjectName(QStringLiteral("tsTruckStopEdit"));
    new ui::EditBinding(tsTruckStopEdit, t, QStringLiteral("TruckStop"));
    tsCityEdit = new QLineEdit(this);
    tsCityEdit->setObjectName(QStringLiteral("tsCityEdit"));
    new ui::EditBinding(tsCityEdit, t, QStringLiteral("City"));
    StateEdit = new QComboBox(this);
    StateEdit->setObjectName(QStringLiteral("StateEdit"));
    new ui::LookupComboBinding(StateEdit, t, QStringLiteral("State"), m.StateLookupTable, QStringLiteral("StateId"),
                               QStringLiteral("StateId"));
    form->addRow(QStringLiteral("&Truck Stop:"), tsTruckStopEdit);
    form->addRow(QStringLiteral("&City"), tsCityEdit);
    form->addRow(QStringLiteral("State:"), StateEdit);

    auto* buttons = new QHBoxLayout;
    // The reference parameter fills the member that is passed in. Auto-default is switched off
    // because Qt turns it on for push buttons in a dialog, and Enter in an edit box would then
    // click one of them.
    auto button = [&](QPushButton*& b, const char* name, const char* caption, QHBoxLayout* row) {
        b = new QPushButton(QString::fromUtf8(caption), this);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        row->addWidget(b);
    };
    button(AddBtn, "AddBtn", "Add", buttons);
    button(EditBtn, "EditBtn", "Edit", buttons);
    button(DelBtn, "DelBtn", "Del", buttons);
    button(SaveBtn, "SaveBtn", "Save", buttons);
    button(closeBtn, "closeBtn", "&Close", buttons);
    setHint(closeBtn, QStringLiteral("Close this form"));
    right->addLayout(buttons);

    auto* group = new QGroupBox(this);
    auto* groupBox = new QVBoxLayout(group);
    auto* note = new QLabel(QStringLiteral("Click this button to add all entries from the Fuel table that do not "
                                           "already exist in the truck stop table."),
                            group);
    note->setWordWrap(true);
    groupBox->addWidget(note);
    auto* groupButtons = new QHBoxLayout;
    groupBox->addLayout(groupButtons);
    button(rebuildBtn, "rebuildBtn", "Build from Fuel Table", groupButtons);
    right->addWidget(group);
    auto* emptyRow = new QHBoxLayout;
    button(emptyBtn, "emptyBtn", "E&mpty", emptyRow);
    right->addLayout(emptyRow);
    right->addStretch(1);

    tsStatusBar = new QStatusBar(this);
    tsStatusBar->setObjectName(QStringLiteral("tsStatusBar"));
    tsStatusBar->setSizeGripEnabled(false);
    outer->addWidget(tsStatusBar);

    // Lets m_stops move the focus without holding a widget. The lambda captures this, which is why
    // the destructor clears it.
    m_stops.focusTruckStop = [this] { tsTruckStopEdit->setFocus(); };
    connect(AddBtn, &QPushButton::clicked, this, [this] { AddBtnClick(); });
    connect(EditBtn, &QPushButton::clicked, this, [this] { EditBtnClick(); });
    connect(DelBtn, &QPushButton::clicked, this, [this] { DelBtnClick(); });
    connect(SaveBtn, &QPushButton::clicked, this, [this] { SaveBtnClick(); });
    connect(closeBtn, &QPushButton::clicked, this, [this] { closeBtnClick(); });
    connect(rebuildBtn, &QPushButton::clicked, this, [this] { rebuildBtnClick(); });
    connect(emptyBtn, &QPushButton::clicked, this, [this] { emptyBtnClick(); });
    connect(iSearch, &QLineEdit::textChanged, this, [this](const QString& text) { m_stops.search(text); });

    // Comes after the widgets are built, because findChildren returns just those that exist now; a
    // control created later would miss the shortcuts.
    installEventFilter(this);
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

// The body runs before m_stops is destroyed, so its teardown cannot call the lambda into a form
// that is going away.
TEditTruckStopForm::~TEditTruckStopForm() { m_stops.focusTruckStop = nullptr; }

void TEditTruckStopForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Qt sends a show event again when the dialog is shown again, and activate is to run just once
    // per form.
    if (m_shown)
        return;
    m_shown = true;
    m_stops.activate();
}

void TEditTruckStopForm::closeBtnClick() {
    // m_closed keeps m_stops.close() to one call however often the close is asked for, for example
    // by the button and then by the key. It runs before the dialog is rejected.
    if (!m_closed) {
        m_closed = true;
        m_stops.close();
    }
    QDialog::reject();
}

bool TEditTruckStopForm::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // m_escape looks at the key before the shortcuts do. A press it claims stops here, so
        // QDialog does not see it, and the form closes on the release that m_escape claims below.
        if (m_escape.pressed(*key))
            return true;
        // Equality means Ctrl alone: Ctrl+Shift+S falls through to normal handling. Returning true
        // also keeps the edit boxes from their own use of these keys, such as Ctrl+X cutting text.
        if (key->modifiers() == Qt::ControlModifier) {
            switch (key->key()) {
            case Qt::Key_A: AddBtnClick(); return true;
            case Qt::Key_D: DelBtnClick(); return true;
            case Qt::Key_E: EditBtnClick(); return true;
            case Qt::Key_S: SaveBtnClick(); return true;
            case Qt::Key_X: m_stops.cancelEntry(); return true;
            case Qt::Key_W: tsStatusBar->showMessage(objectName()); return true;
            default: break;
            }
        }
        // Arrow and function keys carry no text, so the size test lets them pass and also guards
        // at(0). A character that refuseTruckStopKey turns down is swallowed before the edit box
        // sees it.
        if (watched == tsTruckStopEdit && key->text().size() == 1
            && TruckStopEditor::refuseTruckStopKey(key->text().at(0)))
            return true;
    } else if (event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (m_escape.released(*key)) {
            closeBtnClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace ledgrix::entry
