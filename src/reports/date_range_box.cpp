#include "reports/date_range_box.h"

#include "platform/ui/date_box.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>

namespace ledgrix::reports {

QDateEdit* reportDateEdit(QWidget* parent, const QString& name, const QString& hint) {
    auto* edit = new ui::DateBox(parent);
    edit->setObjectName(name);
    edit->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));  // four-digit years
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
    box.grid = new QGridLayout(box.group);
    box.start = reportDateEdit(box.group, startName);
    box.end = reportDateEdit(box.group, endName);
    box.grid->addWidget(new QLabel(QStringLiteral("Start Date:"), box.group), 0, 0);
    box.grid->addWidget(box.start, 0, 1);
    box.grid->addWidget(new QLabel(QStringLiteral("End Date:"), box.group), 1, 0);
    box.grid->addWidget(box.end, 1, 1);
    return box;
}

QCheckBox* DateRangeBox::addLimit(const QString& caption, const QString& name, bool checked, const QString& hint) {
    limit = new QCheckBox(caption, group);
    limit->setObjectName(name);
    if (!hint.isEmpty())
        limit->setStatusTip(hint);
    limit->setChecked(checked);
    grid->addWidget(limit, 2, 0, 1, 2);
    return limit;
}

}  // namespace ledgrix::reports
