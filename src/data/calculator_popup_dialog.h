#pragma once
// The shared calculator pop-up: a small modal dialog over CalculatorEngine.
// Buttons and keys go to the engine; the display shows engine.display().
// The engine keeps its value and memory from one show to the next.

#include "data/calculator_engine.h"
#include "data/utility_proc.h"

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ledgrix::data {

class CalculatorPopupDialog final : public QDialog, public CalculatorPopup {
    Q_OBJECT
public:
    explicit CalculatorPopupDialog(QWidget* parent = nullptr);
    ~CalculatorPopupDialog() override;

    // Shows the calculator modally (through the message service).
    void popup() override;

    // Starts from a value, as when the calculator is opened on a field.
    void setValue(ledgrix::Fixed value);
    ledgrix::Fixed value() const { return m_engine.value(); }
    QString displayText() const;
    const CalculatorEngine& engine() const { return m_engine; }

    // Presses the button with that caption: "0".."9", ".", "+/-", "+", "-",
    // "*", "/", "=", "%", "C", "CE", "Back", "MC", "MR", "MS", "M+".
    // False for a caption the calculator has no button for.
    bool press(const QString& caption);

protected:
    // Digits, operators, "=" and Enter, "%", Backspace go to the engine;
    // Delete clears the entry; Esc closes.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void refresh();

    CalculatorEngine m_engine;
    QLineEdit* m_display = nullptr;
    QLabel* m_memoryMark = nullptr;
};

}  // namespace ledgrix::data
