#pragma once
// What a form shows of the fields of one dataset: each field's label as the
// clerk reads it on the form and how its control writes a value. The boxes
// that tell what another user changed name the fields by them.

#include "platform/db/value.h"

#include <QString>
#include <functional>
#include <vector>

class QWidget;

namespace ledgrix::db {
class Dataset;
}

namespace ledgrix::ui {

class DatasetGrid;

struct ShownField {
    QString field;  // the stored name
    QString label;  // "Fuel Surcharge Tax"
    // A value as the control shows it ("Yes" for "Y"); "" for a blank.
    std::function<QString(const db::Value&)> shows;
};

// The controls of `form` bound to `dataset` that carry a label (a buddy
// label, a check box's text), the first control of a field only.
std::vector<ShownField> formFields(const QWidget& form, const db::Dataset& dataset);
// The columns of `grid` by their titles.
std::vector<ShownField> gridFields(const DatasetGrid& grid);

}  // namespace ledgrix::ui
