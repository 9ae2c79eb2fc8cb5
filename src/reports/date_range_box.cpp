/*
 * Builds the date controls of report dialogs and returns plain structs of pointers to them. The
 * group boxes are the Qt parents of the controls inside, so the structs own nothing and their
 * pointers last only as long as the group. Both groups get their date boxes from the same helper,
 * which sets the object name, calendar pop-up and optional hint.
 */
#include "reports/date_range_box.h"

#include "data/date_utils.h"
#include "platform/ui/date_box.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

namespace ledgrix::reports {

QDateEdit* reportDateEdit(QWidget* parent, const QString& name, const QString& hint) {
    auto* edit = new ui::DateBox(parent);
    edit->setObjectName(name);
    edit->setCalendarPopup(true);
    if (!hint.isEmpty())
        edit->setStatusTip(hint);
    return edit;
}

QDateEdit* tippedReportDateEdit(QWidget* parent, const QString& name, const QString& tip) {
    QDateEdit* edit = reportDateEdit(parent, name);
    edit->setToolTip(tip);
    return edit;
}

DateRangeBox dateRangeBox(QWidget* parent, const QString& title, const QString& startName, const QString& endName) {
    DateRangeBox box;
    box.group = new QGroupBox(title, parent);
    // Constructed on the group, the grid becomes its layout at once; it is kept in the struct
    // because addLimit() adds a row to it later.
    box.grid = new QGridLayout(box.group);
    box.start = reportDateEdit(box.group, startName);
    box.end = reportDateEdit(box.group, endName);
    box.grid->addWidget(new QLabel(QStringLiteral("Start Date:"), box.group), 0, 0);
    box.grid->addWidget(box.start, 0, 1);
    box.grid->addWidget(new QLabel(QStringLiteral("End Date:"), box.group), 1, 0);
    box.grid->addWidget(box.end, 1, 1);
    return box;
}

// Needs a struct filled by dateRangeBox(), as group and grid are used without a check. The check
// box takes row 2, below the two date rows, and spans both columns. Its state is set before the
// pointer is returned, so a slot the caller connects does not see that first change.
QCheckBox* DateRangeBox::addLimit(const QString& caption, const QString& name, bool checked, const QString& hint) {
    limit = new QCheckBox(caption, group);
    limit->setObjectName(name);
    if (!hint.isEmpty())
        limit->setStatusTip(hint);
    limit->setChecked(checked);
    grid->addWidget(limit, 2, 0, 1, 2);
    return limit;
}

// Copies pointers only: the struct and the dialog's members then refer to the same controls, and
// ownership stays with the Qt parents. Whatever the arguments held before is overwritten.
void IntervalBox::into(QRadioButton*& weeklyTo, QDateEdit*& beginningTo, QRadioButton*& monthlyTo,
                       QComboBox*& monthTo, QComboBox*& yearTo, QRadioButton*& betweenTo, QDateEdit*& startTo,
                       QDateEdit*& endTo) const {
    weeklyTo = weekly;
    beginningTo = beginning;
    monthlyTo = monthly;
    monthTo = month;
    yearTo = year;
    betweenTo = between;
    startTo = start;
    endTo = end;
}

// The year list is returned empty and no dates are set here, so the caller has to supply both.
IntervalBox intervalBox(QWidget* parent, const QString& title, const QString& betweenCaption,
                        const QString& betweenName, QButtonGroup* ids, const IntervalHints& hints) {
    IntervalBox box;
    box.group = new QGroupBox(title, parent);
    box.group->setStatusTip(hints.group);
    auto* grid = new QGridLayout(box.group);
    // Captures box by reference and parents each button to box.group, so the group must exist
    // before the first call. Sharing that parent makes the buttons exclusive even without ids.
    const auto radio = [&box, ids](const QString& caption, const QString& name, const QString& hint) {
        auto* button = new QRadioButton(caption, box.group);
        button->setObjectName(name);
        button->setStatusTip(hint);
        if (ids)
            ids->addButton(button);
        return button;
    };
    const auto combo = [&box](const QString& name, const QString& hint) {
        auto* c = new QComboBox(box.group);
        c->setObjectName(name);
        c->setStatusTip(hint);
        return c;
    };
    box.weekly = radio(QStringLiteral("The week of"), QStringLiteral("rbWeeklyIntvl"), hints.weekly);
    box.weekly->setChecked(true);
    box.beginning = reportDateEdit(box.group, QStringLiteral("beginningDate"), hints.beginning);
    box.monthly = radio(QStringLiteral("The month of "), QStringLiteral("rbMonthlyIntvl"), hints.monthly);
    box.month = combo(QStringLiteral("monthCombo"), hints.month);
    // Months go in from 1 to 12 while list positions start at 0, so position 0 is January and the
    // month number is the position plus 1.
    for (int m = 1; m <= 12; ++m)
        box.month->addItem(data::TdateUtils::MonthAbbreviation(m));
    box.year = combo(QStringLiteral("yearCombo"), hints.year);
    box.between = radio(betweenCaption, betweenName, hints.between);
    box.start = reportDateEdit(box.group, QStringLiteral("reportStartDate"), hints.start);
    box.end = reportDateEdit(box.group, QStringLiteral("reportEndDate"), hints.end);
    // One row for each kind of period, with its radio button in column 0; columns 2 and 3 hold the
    // joining word and second control, which the week row lacks.
    grid->addWidget(box.weekly, 0, 0);
    grid->addWidget(box.beginning, 0, 1);
    grid->addWidget(box.monthly, 1, 0);
    grid->addWidget(box.month, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("and year"), box.group), 1, 2);
    grid->addWidget(box.year, 1, 3);
    grid->addWidget(box.between, 2, 0);
    grid->addWidget(box.start, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("and"), box.group), 2, 2);
    grid->addWidget(box.end, 2, 3);
    return box;
}

}  // namespace ledgrix::reports
