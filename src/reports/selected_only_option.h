#pragma once
// A check tree with the option beside it that limits a report to the checked
// nodes (its caption begins "Include only selected"), and the All, None and
// Invert buttons, kept in step by the rules every report dialog shares:
// - All and None check or uncheck every node (without the tree's own
//   reaction) and clear the option.
// - Invert turns every node and sets the option when the nodes were mixed
//   before, clears it when they were all checked or all unchecked.
// - The user unchecking a node sets the option; checking one clears it when
//   every node is now checked, and otherwise sets it or leaves it as it is,
//   as the dialog's policy says.
// An option set with no node checked is a problem Print reports; no query is
// ever made from an empty selection.
//
// Also here: OptionGroup, check boxes of which at most one is chosen
// (choosing one clears the others; clearing leaves none chosen).

#include "platform/db/value.h"
#include "reports/report_problems.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <vector>

class QAbstractButton;

namespace ledgrix::ui {
class CheckTree;
}

namespace ledgrix::reports {

class SelectedOnlyOption final : public QObject {
public:
    enum class PartialCheck {
        SetOption,   // checking a node while others stay unchecked sets the option
        KeepOption,  // ... leaves the option as it is
    };

    SelectedOnlyOption(ui::CheckTree& tree, QAbstractButton& option, PartialCheck partialCheck,
                       QObject* parent = nullptr);

    // Wires the buttons' clicks to all(), none() and invert(); any may be null.
    void connectButtons(QAbstractButton* allBtn, QAbstractButton* noneBtn, QAbstractButton* invertBtn);

    void all();
    void none();
    void invert();

    ui::CheckTree& tree() const { return m_tree; }
    QAbstractButton& option() const { return m_option; }
    bool selectedOnly() const;
    int checkedCount() const;
    // The data of the checked nodes, in display order.
    QVariantList checkedKeys() const;
    // The same as integer values, for a query's list parameter (one
    // placeholder per key; check() first, an empty list is never queried).
    db::Values checkedKeyValues() const;

    // Adds `problem` when the option is set and no node is checked.
    void check(ReportProblems& problems, const QString& problem) const;
    // A problem text for an empty selection of `items` ("trips", "tractors").
    QString emptySelectionProblem(const QString& items) const;

private:
    void nodeChanged(bool checked);

    ui::CheckTree& m_tree;
    QAbstractButton& m_option;
    PartialCheck m_partialCheck;
};

class OptionGroup final : public QObject {
public:
    explicit OptionGroup(QObject* parent = nullptr) : QObject(parent) {}
    void add(QAbstractButton* option);
    // The chosen option; null when none is.
    QAbstractButton* chosen() const;
    void choose(QAbstractButton* option);  // null clears them all

private:
    std::vector<QAbstractButton*> m_options;
    bool m_changing = false;
};

}  // namespace ledgrix::reports
