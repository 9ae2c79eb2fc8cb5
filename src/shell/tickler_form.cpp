/*
 * Shows the reminder list beside the fields of the current reminder and runs the scan for due
 * ones. The constructor binds grid, navigator and fields to the data module's TicklerTable; the
 * buttons pass their work to m_editor through guarded(), which turns exceptions into messages.
 * Each showing opens the editor and starts a new reminder, and done() closes the editor once per
 * showing. CheckEvents takes another path: it gives m_scanBook hooks for the timer, the current
 * key and the pop-up.
 */
#include "shell/tickler_form.h"

#include "data/data_module.h"
#include "data/guarded_save.h"
#include "platform/db/errors.h"
#include "platform/ui/catch_up.h"
#include "platform/ui/control_helpers.h"
#include "platform/ui/dataset_model.h"
#include "platform/ui/dataset_navigator.h"
#include "platform/ui/date_texts.h"
#include "platform/ui/field_binding.h"
#include "platform/ui/message_service.h"
#include "shell/ledgrix_main.h"
#include "shell/show_event.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <exception>

namespace ledgrix::shell {

namespace {

// Both the editor and the scan get this function, so their timer changes go through one place.
// Without a main window there is no timer, and the call does nothing.
void setReminderTimer(bool on) {
    if (!ledgrixMain)
        return;
    if (on)
        ledgrixMain->TicklerTimer->start();
    else
        ledgrixMain->TicklerTimer->stop();
}

}  // namespace

TTicklerForm::TTicklerForm(QWidget* owner)
    : QDialog(owner), m_scanBook(data::zynDataModule().TicklerTable) {
    setObjectName(QStringLiteral("TicklerForm"));
    setWindowTitle(QStringLiteral("Zynbolt - Tickler"));
    // Asks for a title bar without a close button. The ways out are CloseBtn and Escape, which
    // QDialog turns into reject(), and both run the editor's closeCheck.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    db::Table& table = data::zynDataModule().TicklerTable;
    m_editor = std::make_unique<ReminderEditor>(table, &setReminderTimer);

    auto* outer = new QVBoxLayout(this);
    outer->addWidget(ui::headingLabel(QStringLiteral("Tickler Edit"), this));
    auto* body = new QHBoxLayout();
    outer->addLayout(body, 1);

    // Left: the list with its status bar and navigator.
    auto* left = new QVBoxLayout();
    TicklerStatusBar = new QStatusBar(this);
    TicklerStatusBar->setObjectName(QStringLiteral("TicklerStatusBar"));
    TicklerStatusBar->setSizeGripEnabled(false);
    TicklerStatusPanel = new QLabel(QStringLiteral("Current Reminders"), TicklerStatusBar);
    ui::setHint(TicklerStatusPanel, QStringLiteral("Click here to show/hide expired reminders."));
    // A QLabel has no clicked signal, so eventFilter() watches for the mouse release on it.
    TicklerStatusPanel->installEventFilter(this);
    TicklerStatusBar->addWidget(TicklerStatusPanel, 1);
    left->addWidget(TicklerStatusBar);
    RxDBGrid1 = new ui::DatasetGrid(this);
    RxDBGrid1->setObjectName(QStringLiteral("RxDBGrid1"));
    RxDBGrid1->setDataset(&table);
    RxDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    left->addWidget(RxDBGrid1, 1);
    DBNavigator1 = new ui::DatasetNavigator(this);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    DBNavigator1->setDataset(&table);
    using B = ui::DatasetNavigator::Button;
    DBNavigator1->setVisibleButtons(ui::DatasetNavigator::moveButtons() | B::Insert | B::Delete | B::Post |
                                    B::Cancel | B::Refresh);
    left->addWidget(DBNavigator1);
    body->addLayout(left, 3);

    // Right: the fields of the current reminder.
    auto* form = new QFormLayout();
    AlarmDateEdit = new QLineEdit(this);
    AlarmDateEdit->setObjectName(QStringLiteral("AlarmDateEdit"));
    // With its four-digit year, whatever the short date format.
    (new ui::DateEditBinding(AlarmDateEdit, table, QStringLiteral("AlarmDate")))
        ->setDisplayText([](const db::Field& field) { return field.isNull() ? QString() : ui::longDate(field.asDate()); });
    form->addRow(QStringLiteral("Reminder &Date"), AlarmDateEdit);
    AlarmTimeEdit = new QLineEdit(this);
    AlarmTimeEdit->setObjectName(QStringLiteral("AlarmTimeEdit"));
    new ui::EditBinding(AlarmTimeEdit, table, QStringLiteral("AlarmTime"));
    form->addRow(QStringLiteral("Reminder &Time"), AlarmTimeEdit);
    AlarmHintEdit = new QLineEdit(this);
    AlarmHintEdit->setObjectName(QStringLiteral("AlarmHintEdit"));
    new ui::EditBinding(AlarmHintEdit, table, QStringLiteral("ActionHint"));
    form->addRow(QStringLiteral("Reminder &Hint"), AlarmHintEdit);
    ActionActiveEdit = new QComboBox(this);
    ActionActiveEdit->setObjectName(QStringLiteral("ActionActiveEdit"));
    // Captions first, field values second, in the same order: Active belongs to "True" and
    // Inactive to "False". Keep the lists in step.
    new ui::ComboBinding(ActionActiveEdit, table, QStringLiteral("ActionActive"),
                         {QStringLiteral("Active"), QStringLiteral("Inactive")},
                         {QStringLiteral("True"), QStringLiteral("False")});
    form->addRow(QStringLiteral("Reminder &Active"), ActionActiveEdit);
    auto* actionRow = new QHBoxLayout();
    ActionDateTimeDisplay = new QLabel(this);
    ActionDateTimeDisplay->setObjectName(QStringLiteral("ActionDateTimeDisplay"));
    ActionDateTimeDisplay->setAccessibleName(QStringLiteral("Action Date / Time"));
    (new ui::LabelBinding(ActionDateTimeDisplay, table, QStringLiteral("ActionDateTime")))
        ->setDisplayText([](const db::Field& field) {
            return field.isNull() ? QString() : dateTimeText(field.value().toDateTime());
        });
    HelpButton = new QToolButton(this);
    HelpButton->setObjectName(QStringLiteral("HelpButton"));
    HelpButton->setText(QStringLiteral("?"));
    actionRow->addWidget(ActionDateTimeDisplay, 1);
    actionRow->addWidget(HelpButton);
    form->addRow(QStringLiteral("Action Date / Time"), actionRow);
    AlarmMessageEdit = new QPlainTextEdit(this);
    AlarmMessageEdit->setObjectName(QStringLiteral("AlarmMessageEdit"));
    new ui::MemoBinding(AlarmMessageEdit, table, QStringLiteral("ActionMessage"));
    form->addRow(QStringLiteral("Reminder &Message"), AlarmMessageEdit);

    auto* buttons = new QGridLayout();
    tAddBtn = ui::plainButton(this, QStringLiteral("tAddBtn"), QStringLiteral("Add"));
    tEditBtn = ui::plainButton(this, QStringLiteral("tEditBtn"), QStringLiteral("Edit"));
    tDelBtn = ui::plainButton(this, QStringLiteral("tDelBtn"), QStringLiteral("Del"));
    tSaveBtn = ui::plainButton(this, QStringLiteral("tSaveBtn"), QStringLiteral("Save"));
    ResetBtn = ui::plainButton(this, QStringLiteral("ResetBtn"), QStringLiteral("&Reset"));
    CloseBtn = ui::plainButton(this, QStringLiteral("CloseBtn"), QStringLiteral("&Close"));
    buttons->addWidget(tAddBtn, 0, 0);
    buttons->addWidget(tEditBtn, 0, 1);
    buttons->addWidget(tDelBtn, 0, 2);
    buttons->addWidget(tSaveBtn, 1, 0);
    buttons->addWidget(ResetBtn, 1, 1);
    buttons->addWidget(CloseBtn, 1, 2);
    auto* right = new QVBoxLayout();
    right->addLayout(form);
    right->addLayout(buttons);
    body->addLayout(right, 2);

    TicklerEditStatusBar = new QStatusBar(this);
    TicklerEditStatusBar->setObjectName(QStringLiteral("TicklerEditStatusBar"));
    outer->addWidget(TicklerEditStatusBar);

    // The buttons, the navigator, the moves in the list and the pop-ups write
    // the reminders through the guarded save, told in the labels of this form.
    data::FieldWords words(ui::formFields(*this, table));
    // The same format as ActionDateTimeDisplay, so a message about this field reads like the
    // label.
    words.setShows(QStringLiteral("ActionDateTime"), [](const db::Value& at) {
        return at.isNull() ? QString() : dateTimeText(at.toDateTime());
    });
    // Set on the class and not on one object, so it reaches beyond this form's own editor.
    ReminderBook::setFieldWords(words);
    // Posting goes through the editor, as it does for the grid below, so a reminder is written the
    // same way from either place. Deleting uses a guarded save of its own, which the lambda holds.
    DBNavigator1->setWrites([this](db::Table&) { m_editor->post(); },
                            [save = data::GuardedSave(words)](db::Table& t) { save.remove(t); });
    RxDBGrid1->setRowWriter([this](db::Table&) { m_editor->post(); });

    // These four texts contain no ampersand; Reset and Close bring their own access keys with "&"
    // and are left out.
    ui::giveAccessKeys({tAddBtn, tEditBtn, tDelBtn, tSaveBtn});
    connect(tAddBtn, &QPushButton::clicked, this, &TTicklerForm::tAddBtnClick);
    connect(tEditBtn, &QPushButton::clicked, this, &TTicklerForm::tEditBtnClick);
    connect(tDelBtn, &QPushButton::clicked, this, &TTicklerForm::tDelBtnClick);
    connect(tSaveBtn, &QPushButton::clicked, this, &TTicklerForm::tSaveBtnClick);
    connect(ResetBtn, &QPushButton::clicked, this, &TTicklerForm::ResetBtnClick);
    connect(CloseBtn, &QPushButton::clicked, this, &TTicklerForm::CloseBtnClick);
    connect(HelpButton, &QToolButton::clicked, this, &TTicklerForm::HelpButtonClick);
}

TTicklerForm::~TTicklerForm() = default;

// Runs a step and shows its error in place of letting it out, since exceptions must not pass
// through Qt's event handling. What follows the throw inside the step is skipped, but the caller
// goes on as usual, so a caller that needs the outcome must capture a variable, as CloseBtnClick
// does. Only exceptions derived from std::exception are caught.
template <class F>
void TTicklerForm::guarded(F&& step) {
    try {
        step();
    } catch (const std::exception& e) {
        ui::showError(db::clerkText(e));
    }
}

// Not wrapped in guarded(), so an exception from catching up or from the scan itself reaches the
// caller.
void TTicklerForm::CheckEvents(bool showDue) {
    ReminderScanHooks hooks;
    hooks.setTimer = &setReminderTimer;
    // The main window is looked up at the time of the call, and the key is dropped when there is
    // none.
    hooks.setCurrentKey = [](std::uint16_t key) {
        if (ledgrixMain)
            ledgrixMain->CurrentTicklerKey = key;
    };
    // Each reminder gets a new pop-up, which is destroyed when the hook returns. The inner lambda
    // may refer to the local pointer because it is used while showModal runs.
    hooks.showReminder = [this] {
        std::unique_ptr<TShowEvent> popup(new TShowEvent(this));
        ui::showModal(*popup, [&popup] { return popup->exec(); });
    };
    // The scan walks the reminders as stored now, another program's too.
    ui::catchUpWithOthers();
    m_scanBook.checkEvents(showDue, hooks);
}

void TTicklerForm::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Lets done() close the editor again after this showing; without it a form shown a second time
    // would leave the editor open.
    m_closing = false;
    // Two separate guarded calls: if opening the list fails, the message is shown and FormActivate
    // still runs.
    guarded([this] { FormShow(); });
    guarded([this] { FormActivate(); });
}

// The list is opened before its caption is asked for, so the panel tells which reminders it shows.
void TTicklerForm::FormShow() {
    m_editor->open();
    TicklerStatusPanel->setText(m_editor->listCaption());
}

// Puts the user straight into a new reminder. tAddBtnClick has its own guarded(), so an error is
// shown there, and the outer guarded() in showEvent sees none.
void TTicklerForm::FormActivate() {
    tAddBtnClick();
}

void TTicklerForm::tAddBtnClick() {
    guarded([this] {
        // The focus moves only after the new reminder was started; if that throws, it stays where
        // it was.
        m_editor->startNew();
        AlarmDateEdit->setFocus();
    });
}

void TTicklerForm::tEditBtnClick() {
    guarded([this] {
        // As in adding, a failed change to edit mode leaves the focus alone.
        m_editor->editCurrent();
        AlarmDateEdit->setFocus();
    });
}

void TTicklerForm::tSaveBtnClick() {
    guarded([this] { m_editor->save(); });
}

void TTicklerForm::tDelBtnClick() {
    guarded([this] { m_editor->deleteCurrent(); });
}

void TTicklerForm::ResetBtnClick() {
    guarded([this] { m_editor->resetAll(); });
}

void TTicklerForm::HelpButtonClick() {
    ui::showInformation(ReminderEditor::helpText());
}

// The caption is read again after the switch, because it depends on whether expired reminders are
// listed.
void TTicklerForm::TicklerStatusBarClick() {
    guarded([this] {
        m_editor->toggleExpired();
        TicklerStatusPanel->setText(m_editor->listCaption());
    });
}

void TTicklerForm::CloseBtnClick() {
    // Starts as true, so when closeCheck throws, its message is shown and the form still closes.
    // Only a check that returns false keeps it open.
    bool closes = true;
    guarded([this, &closes] { closes = m_editor->closeCheck(); });
    if (closes)
        done(QDialog::Accepted);
}

// Leads Escape through the same check as the Close button. The dialog then ends with Accepted, not
// Rejected; done() does not call back here.
void TTicklerForm::reject() {
    CloseBtnClick();
}

void TTicklerForm::FormClose() {
    m_editor->close();
}

// Each way of ending the dialog comes through here. The flag is set before FormClose, so a nested
// call does not close the editor twice, and showEvent clears it. FormClose is guarded, so the
// dialog ends even when closing the editor fails.
void TTicklerForm::done(int result) {
    if (!m_closing) {
        m_closing = true;
        guarded([this] { FormClose(); });
    }
    QDialog::done(result);
}

bool TTicklerForm::eventFilter(QObject* watched, QEvent* event) {
    // Only the event type is tested, so a release of any mouse button switches the list. Returning
    // true keeps the label from handling the event; other events go on to QDialog.
    if (watched == TicklerStatusPanel && event->type() == QEvent::MouseButtonRelease) {
        TicklerStatusBarClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

}  // namespace ledgrix::shell
