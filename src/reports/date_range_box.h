#pragma once
// The date controls of the report options dialogs: a date box in four-digit
// years with its calendar, and the date-range group ("Start Date:" and
// "End Date:" over each other, optionally a check box under them that limits
// the report to the range).

#include <QString>

class QCheckBox;
class QDateEdit;
class QGridLayout;
class QGroupBox;
class QWidget;

namespace ledgrix::reports {

// A ui::DateBox named `name`, "MM/dd/yyyy" with the calendar pop-up; `hint`
// (when given) is its status-bar hint.
QDateEdit* reportDateEdit(QWidget* parent, const QString& name, const QString& hint = {});
// The same box with `tip` as its tool tip instead of a status-bar hint.
QDateEdit* tippedReportDateEdit(QWidget* parent, const QString& name, const QString& tip);

struct DateRangeBox {
    QGroupBox* group = nullptr;
    QGridLayout* grid = nullptr;
    QDateEdit* start = nullptr;
    QDateEdit* end = nullptr;
    QCheckBox* limit = nullptr;  // null unless addLimit() was called

    // Adds the check box under the dates, across both columns.
    QCheckBox* addLimit(const QString& caption, const QString& name, bool checked, const QString& hint = {});
};

// The group titled `title` with its two date boxes named `startName` and `endName`.
DateRangeBox dateRangeBox(QWidget* parent, const QString& title, const QString& startName, const QString& endName);

}  // namespace ledgrix::reports
