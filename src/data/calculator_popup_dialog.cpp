/*
 * Puts a keypad, a read-only display and a memory mark over one CalculatorEngine. Button clicks
 * arrive in press() by caption and keyboard input in keyPressEvent(); both change the engine and
 * then call refresh(), which copies its state to the widgets. The engine sends no notifications,
 * so code that changes it must refresh as well. Value, pending operation and memory live in the
 * engine and outlast a closed pop-up.
 */
#include "data/calculator_popup_dialog.h"

#include "platform/ui/message_service.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace ledgrix::data {

namespace {

// The keypad, row by row; an empty caption leaves its cell free.
const char* const keypad[][5] = {
    {"MC", "Back", "CE", "C", "/"},
    {"MR", "7", "8", "9", "*"},
    {"MS", "4", "5", "6", "-"},
    {"M+", "1", "2", "3", "+"},
    {"%", "0", "+/-", ".", "="},
};

}  // namespace

CalculatorPopupDialog::CalculatorPopupDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Calculator"));
    setWindowTitle(QStringLiteral("Calculator"));

    m_display = new QLineEdit(this);
    m_display->setObjectName(QStringLiteral("display"));
    m_display->setReadOnly(true);
    m_display->setAlignment(Qt::AlignRight);
    // The display and the buttons refuse the focus so that key presses reach the dialog's
    // keyPressEvent() and are not taken by a child widget.
    m_display->setFocusPolicy(Qt::NoFocus);
    m_memoryMark = new QLabel(this);
    // The fixed width keeps the display from shifting when the "M" appears or goes.
    m_memoryMark->setFixedWidth(14);

    auto* top = new QHBoxLayout;
    top->addWidget(m_memoryMark);
    top->addWidget(m_display, 1);

    auto* grid = new QGridLayout;
    for (int row = 0; row < static_cast<int>(std::size(keypad)); ++row) {
        for (int column = 0; column < 5; ++column) {
            const QString caption = QString::fromLatin1(keypad[row][column]);
            auto* button = new QPushButton(caption, this);
            button->setObjectName(QStringLiteral("key ") + caption);
            button->setAutoDefault(false);
            button->setFocusPolicy(Qt::NoFocus);
            // The caption is captured by value because the local variable ends with each pass of
            // the loop, long before a click.
            connect(button, &QPushButton::clicked, this, [this, caption] { press(caption); });
            grid->addWidget(button, row, column);
        }
    }

    auto* okBtn = new QPushButton(QStringLiteral("OK"), this);
    okBtn->setObjectName(QStringLiteral("okBtn"));
    okBtn->setAutoDefault(false);
    okBtn->setFocusPolicy(Qt::NoFocus);
    auto* cancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    cancelBtn->setObjectName(QStringLiteral("cancelBtn"));
    cancelBtn->setAutoDefault(false);
    cancelBtn->setFocusPolicy(Qt::NoFocus);
    // Neither button touches the engine; they differ only in the dialog's result code, which
    // popup() does not pass on.
    connect(okBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(okBtn);
    buttons->addWidget(cancelBtn);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    refresh();
}

CalculatorPopupDialog::~CalculatorPopupDialog() = default;

void CalculatorPopupDialog::popup()
{
    refresh();
    // exec() is handed over as a callback, so the message service decides whether the dialog
    // really runs; a service for runs without a user can return without calling it.
    ui::showModal(*this, [this] { return exec(); });
}

void CalculatorPopupDialog::setValue(ledgrix::Fixed value)
{
    m_engine.setValue(value);
    refresh();
}

QString CalculatorPopupDialog::displayText() const { return m_display->text(); }

bool CalculatorPopupDialog::press(const QString& caption)
{
    using Op = CalculatorEngine::Op;
    bool known = true;
    // The digit test looks at captions of one character only; the others are matched by their
    // exact text, case included.
    if (caption.size() == 1 && caption.at(0).isDigit())
        m_engine.digit(caption.at(0).digitValue());
    else if (caption == QLatin1String("."))
        m_engine.point();
    else if (caption == QLatin1String("+/-"))
        m_engine.toggleSign();
    else if (caption == QLatin1String("+"))
        m_engine.setOperator(Op::Add);
    else if (caption == QLatin1String("-"))
        m_engine.setOperator(Op::Subtract);
    else if (caption == QLatin1String("*"))
        m_engine.setOperator(Op::Multiply);
    else if (caption == QLatin1String("/"))
        m_engine.setOperator(Op::Divide);
    else if (caption == QLatin1String("="))
        m_engine.equals();
    else if (caption == QLatin1String("%"))
        m_engine.percent();
    else if (caption == QLatin1String("C"))
        m_engine.clear();
    else if (caption == QLatin1String("CE"))
        m_engine.clearEntry();
    else if (caption == QLatin1String("Back"))
        m_engine.backspace();
    else if (caption == QLatin1String("MC"))
        m_engine.memoryClear();
    else if (caption == QLatin1String("MR"))
        m_engine.memoryRecall();
    else if (caption == QLatin1String("MS"))
        m_engine.memoryStore();
    else if (caption == QLatin1String("M+"))
        m_engine.memoryAdd();
    else
        known = false;
    refresh();
    return known;
}

void CalculatorPopupDialog::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape:
        reject();
        return;
    // Enter is handled before QDialog sees it, so it means "=" and does not press a default
    // button.
    case Qt::Key_Return:
    case Qt::Key_Enter:
        m_engine.equals();
        break;
    case Qt::Key_Backspace:
        m_engine.backspace();
        break;
    // Delete needs its own case because pressKey() has none for it.
    case Qt::Key_Delete:
        m_engine.clearEntry();
        break;
    default: {
        const QString text = event->text();
        // Arrow and modifier keys carry no text, and the size test keeps text.at(0) from reading
        // an empty string. What the engine does not use goes to QDialog, and nothing needs
        // refreshing.
        if (text.size() != 1 || !m_engine.pressKey(text.at(0))) {
            QDialog::keyPressEvent(event);
            return;
        }
    }
    }
    refresh();
}

void CalculatorPopupDialog::refresh()
{
    m_display->setText(m_engine.display());
    // The mark depends on the memory's value, so storing 0 looks the same as clearing it.
    m_memoryMark->setText(m_engine.memory() == ledgrix::Fixed() ? QString() : QStringLiteral("M"));
}

}  // namespace ledgrix::data
