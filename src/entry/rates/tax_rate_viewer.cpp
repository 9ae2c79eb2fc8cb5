/*
 * Narrows the data module's shared rate table by filter and supplies the grid's column sets. The
 * viewer keeps no state about filter or columns: the filter lives in the table, and the toggle's
 * caption tells which column set comes next.
 */
#include "entry/rates/tax_rate_viewer.h"

namespace ledgrix::entry {

const QString& TaxRateViewer::initialToggleCaption() {
    static const QString caption = QStringLiteral("&View all Fields");
    return caption;
}

QStringList TaxRateViewer::stateIds() const {
    QStringList ids;
    m_module.LoadStatesLookup(ids, false);
    return ids;
}

bool TaxRateViewer::chooseState(const QString& id, const QStringList& ids) {
    if (!ids.contains(id))
        return false;  // typed text that names no jurisdiction
    // The new filter takes the place of the one showOpenEnded() sets, and the reverse, as both go
    // to the same table.
    m_module.SetDSFilter(rates(), db::Filter::equals(QStringLiteral("StateId"), db::Value(id)), true);
    return true;
}

void TaxRateViewer::showOpenEnded() {
    // An empty Value stands for the missing end date, so only records without one remain.
    m_module.SetDSFilter(rates(), db::Filter::equals(QStringLiteral("EffectiveDateEnd"), db::Value()), true);
}

std::vector<ui::GridColumn> TaxRateViewer::initialColumns() {
    // The six columns under the titles "View some fields" gives them.
    return someColumns();
}

std::vector<ui::GridColumn> TaxRateViewer::someColumns() {
    return {{QStringLiteral("StateId"), QStringLiteral("State")},
            {QStringLiteral("EffectiveDate"), QStringLiteral("Eff. Date")},
            {QStringLiteral("EffectiveDateEnd"), QStringLiteral("End Date")},
            {QStringLiteral("TaxYear"), QStringLiteral("Tax Year")},
            {QStringLiteral("TaxQuarter"), QStringLiteral("Quarter")},
            {QStringLiteral("TaxRate"), QStringLiteral("Rate")}};
}

std::vector<ui::GridColumn> TaxRateViewer::allColumns() const {
    std::vector<ui::GridColumn> columns;
    // The title stays empty here, unlike in someColumns(), where a heading goes with the field
    // name.
    for (const QString& name : rates().fieldNames())
        columns.push_back({name, {}});
    return columns;
}

// The caption is the only state. "&View all Fields" contains "all" and leads to every field at
// width 800; "View some fields" does not and leads back to 440. The test is case-sensitive, so a
// reworded caption must keep or avoid a lowercase "all" accordingly.
TaxRateViewer::ToggleStep TaxRateViewer::toggle(const QString& caption) {
    if (caption.contains(QStringLiteral("all")))
        return {true, QStringLiteral("View some fields"), 800};
    return {false, QStringLiteral("View all fields"), 440};
}

}  // namespace ledgrix::entry
