#include "shell/show_event.h"

#include "data/data_module.h"
#include "platform/ui/message_service.h"
#include "shell/ledgrix_main.h"
#include "shell/reminder_book.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ledgrix::shell {

namespace {

const QString notFoundText = QStringLiteral("Unable to locate event.");

std::int64_t currentKey() { return ledgrixMain ? ledgrixMain->CurrentTicklerKey : 0; }

}  // namespace

TShowEvent::TShowEvent(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("ShowEvent"));
    setWindowTitle(QStringLiteral("Reminder"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("The following event is now due (or past due):"), this));
    // The hint, the message and the time are those of the reminder as it came
    // up, read once: the table moves on under the pop-up (a Snooze that meets
    // the reminder deleted by another program leaves it on another row), and
    // the pop-up still shows the one reminder it was opened for.
    DBText1 = new QLabel(this);
    DBText1->setObjectName(QStringLiteral("DBText1"));
    DBText1->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    layout->addWidget(DBText1);
    DBMemo1 = new QPlainTextEdit(this);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    DBMemo1->setFrameShape(QFrame::NoFrame);
    DBMemo1->setReadOnly(true);
    DBMemo1->setTabChangesFocus(true);
    layout->addWidget(DBMemo1);
    TimeLabel = new QLabel(this);
    TimeLabel->setObjectName(QStringLiteral("TimeLabel"));
    layout->addWidget(TimeLabel);

    auto* buttons = new QHBoxLayout();
    DismissBtn = new QPushButton(QStringLiteral("&Dismiss"), this);
    DismissBtn->setObjectName(QStringLiteral("DismissBtn"));
    DismissBtn->setDefault(true);
    IgnoreBtn = new QPushButton(QStringLiteral("Ignore"), this);
    IgnoreBtn->setObjectName(QStringLiteral("IgnoreBtn"));
    SnoozeBtn = new QPushButton(QStringLiteral("&Snooze"), this);
    SnoozeBtn->setObjectName(QStringLiteral("SnoozeBtn"));
    buttons->addWidget(DismissBtn);
    buttons->addWidget(IgnoreBtn);
    buttons->addWidget(SnoozeBtn);
    layout->addLayout(buttons);

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    layout->addWidget(line);
    layout->addWidget(new QLabel(QStringLiteral("Click Snooze to be reminded after:"), this));
    SnoozeTimeList = new QComboBox(this);
    SnoozeTimeList->setObjectName(QStringLiteral("SnoozeTimeList"));
    SnoozeTimeList->setEditable(true);
    SnoozeTimeList->setInsertPolicy(QComboBox::NoInsert);
    SnoozeTimeList->addItems(snoozeItems());
    layout->addWidget(SnoozeTimeList);

    connect(DismissBtn, &QPushButton::clicked, this, &TShowEvent::DismissBtnClick);
    connect(IgnoreBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(SnoozeBtn, &QPushButton::clicked, this, &TShowEvent::SnoozeBtnClick);
    DismissBtn->setFocus();
}

TShowEvent::~TShowEvent() = default;

std::chrono::seconds TShowEvent::SnoozeListToDays(int itemIndex) {
    return snoozeInterval(itemIndex);
}

void TShowEvent::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TShowEvent::FormShow() {
    ReminderBook book(data::zynDataModule().TicklerTable);
    if (!book.locate(currentKey())) {
        ui::showError(notFoundText);
        return;
    }
    SnoozeTimeList->setCurrentIndex(0);
    db::Table& table = book.table();
    DBText1->setText(table.field(QStringLiteral("ActionHint")).asString());
    DBMemo1->setPlainText(table.field(QStringLiteral("ActionMessage")).asString());
    TimeLabel->setText(dateTimeText(book.actionTime()));
    DismissBtn->setFocus();
}

void TShowEvent::SnoozeBtnClick() {
    // Typed text that is no item of the list leaves no item chosen.
    int index = SnoozeTimeList->currentIndex();
    if (index >= 0 && SnoozeTimeList->currentText() != SnoozeTimeList->itemText(index))
        index = -1;
    ReminderBook book(data::zynDataModule().TicklerTable);
    if (!book.snooze(currentKey(), SnoozeListToDays(index)))
        ui::showError(notFoundText);
    accept();
}

void TShowEvent::DismissBtnClick() {
    // The reminder is looked up by its key again, so that no other row is changed.
    ReminderBook book(data::zynDataModule().TicklerTable);
    book.dismiss(currentKey());
    accept();
}

}  // namespace ledgrix::shell
