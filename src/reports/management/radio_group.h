#pragma once
// A captioned group of radio buttons with an item index, as the report
// dialogs' option groups ("Report &For ...", "&Sort Options") are used.

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QRadioButton>
#include <QStringList>

namespace ledgrix::reports::management {

class RadioGroup final : public QGroupBox {
public:
    RadioGroup(const QString& caption, const QStringList& items, QWidget* parent = nullptr, int columns = 1)
        : QGroupBox(caption, parent), m_buttons(new QButtonGroup(this)), m_layout(new QGridLayout(this)),
          m_columns(columns) {
        setItems(items);
    }

    // Replaces the buttons; the first is chosen.
    void setItems(const QStringList& items) {
        for (QAbstractButton* b : m_buttons->buttons()) {
            m_buttons->removeButton(b);
            delete b;
        }
        const int rows = (static_cast<int>(items.size()) + m_columns - 1) / m_columns;
        for (int i = 0; i < items.size(); ++i) {
            auto* button = new QRadioButton(items[i], this);
            m_buttons->addButton(button, i);
            m_layout->addWidget(button, rows ? i % rows : 0, rows ? i / rows : 0);
        }
        setItemIndex(items.isEmpty() ? -1 : 0);
    }

    int itemIndex() const { return m_buttons->checkedId(); }
    void setItemIndex(int index) {
        if (QAbstractButton* b = m_buttons->button(index))
            b->setChecked(true);
    }
    QString itemText(int index) const {
        const QAbstractButton* b = m_buttons->button(index);
        return b ? b->text() : QString();
    }
    QAbstractButton* button(int index) const { return m_buttons->button(index); }
    // Its idClicked signal is the user's choice.
    QButtonGroup* buttons() const { return m_buttons; }

private:
    QButtonGroup* m_buttons;
    QGridLayout* m_layout;
    int m_columns;
};

}  // namespace ledgrix::reports::management
