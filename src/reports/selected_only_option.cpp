/*
 * Keeps a "selected only" option in step with a check tree. The buttons change the whole tree and
 * then write the option outright, while a single node's change goes through nodeChanged(), which
 * works out the option from that node and the rest of the tree. Before printing, check() reports
 * an empty selection, and the checked keys are then read from the tree. A separate group class
 * keeps at most one of several options chosen.
 */
#include "reports/selected_only_option.h"

#include "platform/ui/check_tree.h"

#include <QAbstractButton>
#include <QSignalBlocker>

namespace ledgrix::reports {

// Only references are held, so the tree and the option must outlive this object.
SelectedOnlyOption::SelectedOnlyOption(ui::CheckTree& tree, QAbstractButton& option, PartialCheck partialCheck,
                                       QObject* parent)
    : QObject(parent), m_tree(tree), m_option(option), m_partialCheck(partialCheck) {
    connect(&m_tree, &ui::CheckTree::nodeStateChanged, this,
            [this](QTreeWidgetItem*, Qt::CheckState state) { nodeChanged(state == Qt::Checked); });
}

void SelectedOnlyOption::connectButtons(QAbstractButton* allBtn, QAbstractButton* noneBtn,
                                        QAbstractButton* invertBtn) {
    if (allBtn)
        connect(allBtn, &QAbstractButton::clicked, this, [this] { all(); });
    if (noneBtn)
        connect(noneBtn, &QAbstractButton::clicked, this, [this] { none(); });
    if (invertBtn)
        connect(invertBtn, &QAbstractButton::clicked, this, [this] { invert(); });
}

void SelectedOnlyOption::all() {
    m_tree.checkAll();
    m_option.setChecked(false);
}

void SelectedOnlyOption::none() {
    m_tree.checkNone();
    m_option.setChecked(false);
}

void SelectedOnlyOption::invert() {
    // The tree answers whether its nodes were mixed before the turn: with one of three checked it
    // is true, two end up checked and the option is set.
    const bool wasMixed = m_tree.invert();
    m_option.setChecked(wasMixed);
}

bool SelectedOnlyOption::selectedOnly() const { return m_option.isChecked(); }

int SelectedOnlyOption::checkedCount() const { return m_tree.checkedCount(); }

QVariantList SelectedOnlyOption::checkedKeys() const { return m_tree.checkedData(); }

db::Values SelectedOnlyOption::checkedKeyValues() const {
    db::Values values;
    for (const QVariant& key : m_tree.checkedData())
        values.emplace_back(static_cast<std::int64_t>(key.toLongLong()));
    return values;
}

void SelectedOnlyOption::check(ReportProblems& problems, const QString& problem) const {
    if (selectedOnly() && m_tree.checkedCount() == 0)
        problems.addText(problem);
}

QString SelectedOnlyOption::emptySelectionProblem(const QString& items) const {
    QString caption = m_option.text();
    // An ampersand marks the shortcut key in a Qt caption and would show as a stray character in
    // the message.
    caption.remove(QLatin1Char('&'));
    return QStringLiteral("No ") + items + QStringLiteral(" are selected. Solution: Check at least one of the ") +
           items + QStringLiteral(" or clear the option \"") + caption + QStringLiteral("\".");
}

void SelectedOnlyOption::nodeChanged(bool checked) {
    if (!checked) {
        m_option.setChecked(true);
        return;
    }
    // With two of three nodes checked, checking the third clears the option. Checking the second
    // of three sets it only under SetOption.
    if (m_tree.allChecked())
        m_option.setChecked(false);
    else if (m_partialCheck == PartialCheck::SetOption)
        m_option.setChecked(true);
}

void OptionGroup::add(QAbstractButton* option) {
    m_options.push_back(option);
    connect(option, &QAbstractButton::toggled, this, [this, option](bool on) {
        if (on && !m_changing)
            choose(option);
    });
}

QAbstractButton* OptionGroup::chosen() const {
    for (QAbstractButton* option : m_options)
        if (option->isChecked())
            return option;
    return nullptr;
}

void OptionGroup::choose(QAbstractButton* option) {
    // setChecked() emits toggled, which would call choose() again from the handler made in add();
    // the flag stops that. The handler also ignores a toggle to off, so clearing the last option
    // leaves none chosen.
    m_changing = true;
    for (QAbstractButton* other : m_options)
        if (other != option)
            other->setChecked(false);
    if (option)
        option->setChecked(true);
    m_changing = false;
}

}  // namespace ledgrix::reports
