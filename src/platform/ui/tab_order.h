#pragma once
// Tab follows the reading order of a dialog's controls: the order of its
// layouts (a box layout's items in turn, a grid or form row by row and
// left to right within a row, group boxes and pages inside where they stand),
// not the order the controls happened to be created in. Controls outside any
// layout follow, top to bottom and left to right.

class QWidget;

namespace ledgrix::ui {

// Sets the Tab chain of `root`'s controls that take focus by Tab.
void setReadingTabOrder(QWidget* root);

}  // namespace ledgrix::ui
