// The calculator pop-up forwards its buttons and keys to the engine and shows
// modally through the message service.

#include "dataset_fixture.h"

#include "data/calculator_popup_dialog.h"
#include "support/message_script.h"

#include <QKeyEvent>
#include <QPushButton>

namespace ledgrix::data::test {
namespace {

// Each character goes out as a key press with key code 0, so the receiver can recognise it only by
// its text.
void type(QWidget& widget, const QString& keys)
{
    for (const QChar key : keys) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(key));
        QApplication::sendEvent(&widget, &press);
    }
}

TEST(CalculatorPopup, ButtonsAndKeysReachTheEngine)
{
    application();
    CalculatorPopupDialog calculator;
    for (const char* caption : {"1", "2", "+"})
        EXPECT_TRUE(calculator.press(caption));
    // The button is found by its object name, so this covers a real click, where press() above
    // skips the button.
    calculator.findChild<QPushButton*>("key 3")->click();
    type(calculator, "0=");
    // The mixed input adds up to one sum, 12 + 30 = 42.
    EXPECT_EQ(QString("42"), calculator.displayText());
    EXPECT_EQ(ledgrix::Fixed::fromInt(42), calculator.value());
    // A caption the calculator does not know is refused with false.
    EXPECT_FALSE(calculator.press("sqrt"));

    // The opposite of type(): Return is sent as a key code without text and has to act like "=",
    // giving 42 x 2 = 84.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    type(calculator, "*2");
    QApplication::sendEvent(&calculator, &enter);
    EXPECT_EQ(QString("84"), calculator.displayText());
}

TEST(CalculatorPopup, PopsUpModallyAndKeepsItsValue)
{
    application();
    CalculatorPopupDialog calculator;
    UtilityProcForm().setCalculator(&calculator);
    calculator.setValue(ledgrix::Fixed::fromInt(5));

    ledgrix::test::ScopedMessageScript script;
    // The script must be in place before popup(), which runs modally; the handler plays the user
    // and turns 5 into 6.
    script.expectModal("ledgrix::data::CalculatorPopupDialog", [](QObject& object) {
        auto& dialog = static_cast<CalculatorPopupDialog&>(object);
        EXPECT_EQ(QString("5"), dialog.displayText());
        dialog.press("+");
        dialog.press("1");
        dialog.press("=");
        return 1;
    });
    UtilityProcForm().Calculator()->popup();
    EXPECT_EQ(ledgrix::Fixed::fromInt(6), calculator.value());
    // The calculator is a local object, so the form must let go of the pointer before it is
    // destroyed.
    UtilityProcForm().setCalculator(nullptr);
}

}  // namespace
}  // namespace ledgrix::data::test
