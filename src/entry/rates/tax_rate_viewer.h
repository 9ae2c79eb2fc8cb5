#pragma once
// What the tax rate viewer does, apart from its widgets: the jurisdiction
// ids of its pick list, narrowing the rate table to one jurisdiction or to
// the open-ended records, and the two column sets of its grid with the
// caption and width that go with each.

#include "data/data_module.h"
#include "platform/ui/dataset_model.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace ledgrix::entry {

class TaxRateViewer {
public:
    // Caption of the toggle as designed.
    static const QString& initialToggleCaption();  // "&View all Fields"

    explicit TaxRateViewer(data::TzynDataModule& module) : m_module(module) {}

    db::Table& rates() const { return m_module.StateTaxRateTable; }

    // The ids of every jurisdiction of States.db, in its order.
    QStringList stateIds() const;

    // Narrows the rates to the jurisdiction `id` when it is one of `ids`;
    // false (nothing changes) otherwise.
    bool chooseState(const QString& id, const QStringList& ids);
    // "&All states": the open-ended records (no end date) of every jurisdiction.
    void showOpenEnded();

    // The grid's columns when the dialog opens: the six titled columns.
    static std::vector<ui::GridColumn> initialColumns();
    // The six titled columns of "View all fields" undone.
    static std::vector<ui::GridColumn> someColumns();
    // One column per field of the rate table, in table order.
    std::vector<ui::GridColumn> allColumns() const;

    // What a click on the toggle shows next.
    struct ToggleStep {
        bool allFields = false;  // every field, else the six columns
        QString caption;         // the toggle's new caption
        int width = 0;           // the dialog's new width in pixels
    };
    static ToggleStep toggle(const QString& caption);

private:
    data::TzynDataModule& m_module;
};

}  // namespace ledgrix::entry
