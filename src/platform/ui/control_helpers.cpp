#include "platform/ui/control_helpers.h"

#include <QBoxLayout>
#include <QFont>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

namespace ledgrix::ui {

void setHint(QWidget* control, const QString& text) {
    control->setStatusTip(text);
    control->setToolTip(text);
}

QLabel* headingLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

QPushButton* plainButton(QWidget* parent, const QString& name, const QString& caption) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

QPushButton* plainButton(QWidget* parent, QBoxLayout* row, const QString& name, const QString& caption) {
    QPushButton* button = plainButton(parent, name, caption);
    row->addWidget(button);
    return button;
}

QLineEdit* addSearchLine(QBoxLayout* column, QWidget* parent, const QString& caption, const QString& name) {
    auto* line = new QHBoxLayout;
    auto* label = new QLabel(caption, parent);
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    label->setBuddy(edit);
    line->addWidget(label);
    line->addWidget(edit, 1);
    column->addLayout(line);
    return edit;
}

bool isCtrlKey(const QKeyEvent& key, std::initializer_list<int> keys) {
    return key.modifiers() == Qt::ControlModifier && std::find(keys.begin(), keys.end(), key.key()) != keys.end();
}

bool EscapeWatch::pressed(const QKeyEvent& key) {
    if (key.key() != Qt::Key_Escape || key.modifiers() != Qt::NoModifier)
        return false;
    m_pressed = true;
    return true;
}

bool EscapeWatch::released(const QKeyEvent& key) {
    if (key.key() != Qt::Key_Escape || key.isAutoRepeat() || !m_pressed)
        return false;
    m_pressed = false;
    return true;
}

}  // namespace ledgrix::ui
