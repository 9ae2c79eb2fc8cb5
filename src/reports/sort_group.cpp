/*
 * Builds a titled box of radio buttons, one per caption, stacked in a column or laid out in a
 * grid, and checks the first.
 */
#include "reports/sort_group.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

namespace ledgrix::reports {

// `items` needs room for one pointer per caption.
QGroupBox* sortGroup(QWidget* parent, const QString& title, const QString& name, const QStringList& captions,
                     QRadioButton** items, int columns, QButtonGroup* ids) {
    auto* group = new QGroupBox(title, parent);
    if (!name.isEmpty())
        group->setObjectName(name);
    // One column or fewer takes the box layout, so the grid's division below never sees zero. With
    // two columns, item 3 lands in row 1, column 1.
    QVBoxLayout* column = columns <= 1 ? new QVBoxLayout(group) : nullptr;
    QGridLayout* grid = column ? nullptr : new QGridLayout(group);
    for (int i = 0; i < captions.size(); ++i) {
        auto* item = new QRadioButton(captions[i], group);
        if (ids)
            ids->addButton(item, i);
        if (column)
            column->addWidget(item);
        else
            grid->addWidget(item, i / columns, i % columns);
        items[i] = item;
    }
    if (!captions.isEmpty())
        items[0]->setChecked(true);
    return group;
}

}  // namespace ledgrix::reports
