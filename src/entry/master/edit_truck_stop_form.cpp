/*
 * Shows and edits the rows of tsCityTable, with a browse column on the left and the entry fields
 * and buttons on the right. Buttons and keys end in the same click methods, which pass the work to
 * m_stops; the editor reaches back to the widgets through two focus callbacks. The constructor
 * makes the controls first, then wires them, then installs the event filter. The first showEvent
 * fits the grid to the screen and activates the editor, and closing asks the editor before the
 * dialog goes.
 */
#include "entry/master/edit_truck_stop_form.h"

#include "data/data_module.h"
#include "entry/master/company_editor.h"
#include "entry/master/master_editor_form.h"
#include "entry/master/state_code_box.h"
#include "platform/ui/control_helpers.h"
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

TEditTruckStopForm::TEditTruckStopForm(QWidget* owner)
    : QDialog(owner), m_stops(globalPreferencesTarget()), m_keys(this) {
    setObjectName(QStringLiteral("EditTruckStopForm"));
    setWindowTitle(QStringLiteral("Truck Stop Edit"));
    data::TzynDataModule& m = data::zynDataModule();
    db::Table& t = m.tsCityTable;

    auto* outer = new QVBoxLayout(this);
    auto* halves = new QHBoxLayout;
    outer->addLayout(halves, 1);

    // The three pointers are filled in the order search box, navigator, grid; std::tie matches
    // them by position.
    std::tie(iSearch, DBNavigator1, RxDBGrid1) =
        ui::addBrowseColumn(halves, this, QStringLiteral("&Search"), QStringLiteral("iSearch"),
                            QStringLiteral("DBNavigator1"), QStringLiteral("RxDBGrid1"));
    DBNavigator1->setDataset(&t);
    // Cancel is the one navigator button shown, since adding, editing, deleting and saving have
    // push buttons of their own.
    DBNavigator1->setVisibleButtons(ui::DatasetNavigator::Button::Cancel);
    RxDBGrid1->setDataset(&t, {{QStringLiteral("State"), QString()},
                               {QStringLiteral("City"), QString()},
                               {QStringLiteral("TruckStop"), QStringLiteral("Truck Stop")}});

    auto* right = new QVBoxLayout;
    halves->addLayout(right, 1);
    auto* form = new QFormLayout;
    right->addLayout(form);
    tsTruckStopEdit = ui::boundLineEdit(this, QStringLiteral("tsTruckStopEdit"), t, QStringLiteral("TruckStop"));
    tsCityEdit = ui::boundLineEdit(this, QStringLiteral("tsCityEdit"), t, QStringLiteral("City"));
    StateEdit = new QComboBox(this);
    StateEdit->setObjectName(QStringLiteral("StateEdit"));
    bindStateCodes(StateEdit, t, QStringLiteral("State"));
    form->addRow(QStringLiteral("&Truck Stop:"), tsTruckStopEdit);
    form->addRow(QStringLiteral("&City"), tsCityEdit);
    form->addRow(QStringLiteral("State:"), StateEdit);

    auto* buttons = new QHBoxLayout;
    std::tie(AddBtn, EditBtn, DelBtn, SaveBtn) = ui::addEditButtons(this, buttons, QString());
    closeBtn = ui::plainButton(this, buttons, QStringLiteral("closeBtn"), QStringLiteral("Cl&ose"));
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
    rebuildBtn =
        ui::plainButton(this, groupButtons, QStringLiteral("rebuildBtn"), QStringLiteral("Build from Fuel Table"));
    right->addWidget(group);
    auto* emptyRow = new QHBoxLayout;
    emptyBtn = ui::plainButton(this, emptyRow, QStringLiteral("emptyBtn"), QStringLiteral("E&mpty"));
    right->addLayout(emptyRow);
    right->addStretch(1);

    tsStatusBar = new QStatusBar(this);
    tsStatusBar->setObjectName(QStringLiteral("tsStatusBar"));
    tsStatusBar->setSizeGripEnabled(false);
    outer->addWidget(tsStatusBar);

    // The editor holds no widgets, so it asks for the focus through these callbacks. Both capture
    // this and are cleared in the destructor.
    m_stops.focusTruckStop = [this] { tsTruckStopEdit->setFocus(); };
    m_stops.focusField = [this](const QString& field) {
        ui::focusFieldControl(*this, m_stops.table(), field);
    };
    // A key takes the same path as its button, so a change to a click method covers both. Cancel
    // has no click method and goes straight to the editor.
    m_keys.add = [this] { AddBtnClick(); };
    m_keys.del = [this] { DelBtnClick(); };
    m_keys.edit = [this] { EditBtnClick(); };
    m_keys.save = [this] { SaveBtnClick(); };
    m_keys.cancel = [this] { m_stops.cancelEntry(); };
    m_keys.close = [this] { closeBtnClick(); };
    m_keys.statusBar = tsStatusBar;
    connect(AddBtn, &QPushButton::clicked, this, [this] { AddBtnClick(); });
    connect(EditBtn, &QPushButton::clicked, this, [this] { EditBtnClick(); });
    connect(DelBtn, &QPushButton::clicked, this, [this] { DelBtnClick(); });
    connect(SaveBtn, &QPushButton::clicked, this, [this] { SaveBtnClick(); });
    connect(closeBtn, &QPushButton::clicked, this, [this] { closeBtnClick(); });
    connect(rebuildBtn, &QPushButton::clicked, this, [this] { rebuildBtnClick(); });
    connect(emptyBtn, &QPushButton::clicked, this, [this] { emptyBtnClick(); });
    // textChanged also fires when code sets the text, so filling or clearing iSearch from the
    // program starts a search too.
    connect(iSearch, &QLineEdit::textChanged, this, [this](const QString& text) { m_stops.search(text); });
    ui::giveAccessKeys({AddBtn, EditBtn, DelBtn, SaveBtn});
    // Save, Del and a move in the list that saves on the way tell a conflict
    // in the words of this form.
    const data::FieldWords words(ui::formFields(*this, m_stops.table()));
    m_stops.setConflictWords(words);
    // The grid saves through a GuardedSave kept in this lambda, separate from the editor's but
    // given the same words, so a conflict reads alike on both ways.
    RxDBGrid1->setRowWriter([save = data::GuardedSave(words)](db::Table& rows) { save.post(rows); });

    // A key event goes to the widget that has the focus, so a filter on the dialog alone would
    // miss keys that a child accepts. findChildren returns the children that exist now, at any
    // depth, so a control created after this loop would not be watched.
    installEventFilter(this);
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
}

// Members are destroyed before the QWidget base deletes the child controls. With the callbacks
// cleared first, the editor cannot ask for the focus while the dialog is being taken down.
TEditTruckStopForm::~TEditTruckStopForm() {
    m_stops.focusTruckStop = nullptr;
    m_stops.focusField = nullptr;
}

// Qt can send a show event again, for example after the dialog was hidden, so m_shown limits the
// setup to the first one. The grid's room is worked out from what the rest needs: a dialog 900
// wide with a grid of 300 leaves 600 for the other controls.
void TEditTruckStopForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    // The grid shows its columns whole in the room the fields leave on the screen.
    RxDBGrid1->setShowsColumnsWhole(true, ui::roomBeside(*this, width() - RxDBGrid1->width()));
    // Follows the grid's resizing, because a wider grid can push the dialog past the edge of the
    // screen.
    ui::keepOnScreen(*this);
    m_stops.activate();
}

// The editor can refuse to close, and the dialog then stays open. Once it has agreed, m_closed
// keeps a repeated call from asking it again. Escape and the window's close box arrive here as
// well, through the reject override.
void TEditTruckStopForm::closeBtnClick() {
    if (!m_closed) {
        if (!m_stops.close())
            return;
        m_closed = true;
    }
    // The qualified call is needed: a plain reject() would run the override, which calls this
    // method again without end.
    QDialog::reject();
}

// The editor keys are tried first, and true swallows the event so the focused control never sees
// it. After that, a character typed in the truck stop box can still be refused by the editor.
bool TEditTruckStopForm::eventFilter(QObject* watched, QEvent* event) {
    if (m_keys.filter(*event))
        return true;
    if (event->type() == QEvent::KeyPress && watched == tsTruckStopEdit) {
        const QString typed = static_cast<QKeyEvent*>(event)->text();
        // Keys such as the arrows carry no text. The size test lets them through and makes at(0)
        // valid.
        if (typed.size() == 1 && TruckStopEditor::refuseTruckStopKey(typed.at(0)))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace ledgrix::entry
