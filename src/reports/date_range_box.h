#pragma once
// The date controls of the report options dialogs: a date box in four-digit
// years with its calendar, and the date-range group ("Start Date:" and
// "End Date:" over each other, optionally a check box under them that limits
// the report to the range).

#include "platform/ui/widget_fwd.h"

#include <QString>

class QGridLayout;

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

// The period group of the money reports, over each other: "The week of" a
// date, "The month of " a month ("Jan" to "Dec") "and year" a year, and
// `betweenCaption` two dates; the week is chosen. The controls are named
// rbWeeklyIntvl, beginningDate, rbMonthlyIntvl, monthCombo, yearCombo,
// `betweenName`, reportStartDate and reportEndDate.
struct IntervalBox {
    QGroupBox* group = nullptr;
    QRadioButton* weekly = nullptr;
    QDateEdit* beginning = nullptr;
    QRadioButton* monthly = nullptr;
    QComboBox* month = nullptr;
    QComboBox* year = nullptr;
    QRadioButton* between = nullptr;
    QDateEdit* start = nullptr;
    QDateEdit* end = nullptr;

    // Hands the controls to a dialog's members, in the order above.
    void into(QRadioButton*& weeklyTo, QDateEdit*& beginningTo, QRadioButton*& monthlyTo, QComboBox*& monthTo,
              QComboBox*& yearTo, QRadioButton*& betweenTo, QDateEdit*& startTo, QDateEdit*& endTo) const;
};

// Status-bar hints of the period controls, in the order of IntervalBox.
struct IntervalHints {
    QString group, weekly, beginning, monthly, month, year, between, start, end;
};

// With `ids`, the three radio buttons join that group.
IntervalBox intervalBox(QWidget* parent, const QString& title, const QString& betweenCaption,
                        const QString& betweenName, QButtonGroup* ids = nullptr, const IntervalHints& hints = {});

}  // namespace ledgrix::reports
