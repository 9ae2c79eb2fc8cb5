#pragma once
// What a clerk cannot read in the grids of a window as it opens: a column
// title cut at the column's width, and a column of a dataset grid that shows
// no field of its table (blank where the table holds values). For grids that
// must show every column whole, wholeGridProblems() adds a column cut at the
// grid's right edge and values cut at their column's width (cutValueProblems).

#include "platform/ui/dataset_model.h"

#include <QHeaderView>
#include <QStringList>
#include <QStyle>
#include <QTableView>

namespace ledgrix::test {

inline QStringList gridProblems(const QWidget& window) {
    QStringList problems;
    for (QTableView* grid : window.findChildren<QTableView*>()) {
        const QHeaderView* header = grid->horizontalHeader();
        if (!grid->model() || header->isHidden())
            continue;
        const QString name = grid->objectName().isEmpty() ? QStringLiteral("<unnamed grid>") : grid->objectName();
        const int margins = 2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        for (int column = 0; column < grid->model()->columnCount(); ++column) {
            if (grid->isColumnHidden(column))
                continue;
            const QString title = grid->model()->headerData(column, Qt::Horizontal).toString();
            const int needed = header->fontMetrics().horizontalAdvance(title) + margins;
            if (header->sectionSize(column) < needed)
                problems << name + QStringLiteral(" column title cut: \"%1\" (%2 of %3 px)")
                                       .arg(title)
                                       .arg(header->sectionSize(column))
                                       .arg(needed);
        }
        if (auto* data = qobject_cast<ui::DatasetGrid*>(grid); data && data->datasetModel())
            for (int column = 0; column < data->datasetModel()->columnCount(); ++column)
                if (!data->datasetModel()->columnBound(column))
                    problems << name + QStringLiteral(" column \"%1\" shows no field of its table")
                                           .arg(grid->model()->headerData(column, Qt::Horizontal).toString());
    }
    return problems;
}

// Values of the rows in view wider than their column, in the visible grids.
inline QStringList cutValueProblems(const QWidget& window) {
    QStringList problems;
    for (QTableView* grid : window.findChildren<QTableView*>()) {
        const QHeaderView* header = grid->horizontalHeader();
        if (!grid->model() || header->isHidden() || !grid->isVisible() || grid->model()->rowCount() == 0)
            continue;
        const QString name = grid->objectName().isEmpty() ? QStringLiteral("<unnamed grid>") : grid->objectName();
        for (int column = 0; column < grid->model()->columnCount(); ++column) {
            if (grid->isColumnHidden(column))
                continue;
            const int values = static_cast<const QAbstractItemView*>(grid)->sizeHintForColumn(column);
            if (values > header->sectionSize(column))
                problems << name + QStringLiteral(" column \"%1\" cuts its values (%2 of %3 px)")
                                       .arg(grid->model()->headerData(column, Qt::Horizontal).toString())
                                       .arg(header->sectionSize(column))
                                       .arg(values);
        }
    }
    return problems;
}

inline QStringList wholeGridProblems(const QWidget& window) {
    QStringList problems = gridProblems(window) + cutValueProblems(window);
    for (QTableView* grid : window.findChildren<QTableView*>()) {
        const QHeaderView* header = grid->horizontalHeader();
        if (!grid->model() || header->isHidden() || !grid->isVisible())
            continue;
        const QString name = grid->objectName().isEmpty() ? QStringLiteral("<unnamed grid>") : grid->objectName();
        for (int column = 0; column < grid->model()->columnCount(); ++column) {
            if (grid->isColumnHidden(column))
                continue;
            const QString title = grid->model()->headerData(column, Qt::Horizontal).toString();
            // A column that begins in view and runs past the grid's edge.
            const int left = header->sectionViewportPosition(column);
            const int right = left + header->sectionSize(column);
            if (left >= 0 && left < grid->viewport()->width() && right > grid->viewport()->width())
                problems << name + QStringLiteral(" column \"%1\" cut at the grid's edge (%2 of %3 px shown)")
                                       .arg(title)
                                       .arg(grid->viewport()->width() - left)
                                       .arg(header->sectionSize(column));
        }
    }
    return problems;
}

}  // namespace ledgrix::test
