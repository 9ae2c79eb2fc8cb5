/*
 * Builds a column of radio buttons in a button group, using each item's list position as its
 * button id, so lookups and the checked index go straight to the group.
 */
#include "platform/ui/radio_group_box.h"

#include <QButtonGroup>
#include <QRadioButton>
#include <QVBoxLayout>

namespace ledgrix::ui {

RadioGroupBox::RadioGroupBox(const QString& caption, const QStringList& items, QWidget* parent)
    : QGroupBox(caption, parent), m_buttons(new QButtonGroup(this)) {
    auto* layout = new QVBoxLayout(this);
    for (int i = 0; i < items.size(); ++i) {
        auto* button = new QRadioButton(items.at(i), this);
        m_buttons->addButton(button, i);
        layout->addWidget(button);
    }
}

QRadioButton* RadioGroupBox::item(int index) const {
    // The cast relies on the group holding only QRadioButtons; an unknown index gives null.
    return static_cast<QRadioButton*>(m_buttons->button(index));
}

int RadioGroupBox::itemCount() const { return static_cast<int>(m_buttons->buttons().size()); }

int RadioGroupBox::itemIndex() const { return m_buttons->checkedId(); }

}  // namespace ledgrix::ui
