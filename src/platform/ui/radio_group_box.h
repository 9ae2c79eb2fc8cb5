#pragma once
// A titled group of radio buttons whose item i is button id i of its button
// group, so a RadioGroupBinding can bind the group to a field.

#include <QGroupBox>
#include <QString>
#include <QStringList>

class QButtonGroup;
class QRadioButton;

namespace ledgrix::ui {

class RadioGroupBox final : public QGroupBox {
public:
    RadioGroupBox(const QString& caption, const QStringList& items, QWidget* parent = nullptr);

    QButtonGroup* buttons() const { return m_buttons; }
    QRadioButton* item(int index) const;
    int itemCount() const;
    // The checked item, or -1 when none is.
    int itemIndex() const;

private:
    QButtonGroup* m_buttons;
};

}  // namespace ledgrix::ui
