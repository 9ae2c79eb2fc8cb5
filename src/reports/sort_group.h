#pragma once
// The sort group of the report options dialogs: a titled group with one
// radio button a sort order, the first chosen.

#include <QString>
#include <QStringList>

class QButtonGroup;
class QGroupBox;
class QRadioButton;
class QWidget;

namespace ledgrix::reports {

// The group titled `title` (named `name` when given) with a radio button a
// caption, written into `items` in caption order. One column lays them out
// over each other; more fill the columns row by row. With `ids`, each button
// joins that group with its caption's index as id.
QGroupBox* sortGroup(QWidget* parent, const QString& title, const QString& name, const QStringList& captions,
                     QRadioButton** items, int columns = 1, QButtonGroup* ids = nullptr);

}  // namespace ledgrix::reports
