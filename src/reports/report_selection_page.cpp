/*
 * Builds the widgets with which a report dialog chooses records: check trees on tab pages or in a
 * group box, and rows of All, None and Invert buttons. The builders return structs of pointers,
 * while the Qt parent passed in owns the widgets. A button row and the column of treeTabs() start
 * without a parent, so they take their place only once added to a layout. Apart from
 * connectAllNone(), nothing here connects a click; the dialog wires the rest.
 */
#include "reports/report_selection_page.h"

#include "platform/ui/check_tree.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace ledgrix::reports {

namespace {

// The row layout has no parent yet; the layout it is added to takes it over. The buttons keep the
// parent they were made with.
SelectionButtons inRow(QPushButton* all, QPushButton* none, QPushButton* invert) {
    SelectionButtons buttons{all, none, invert, new QHBoxLayout};
    buttons.row->addWidget(all);
    buttons.row->addWidget(none);
    buttons.row->addWidget(invert);
    return buttons;
}

}  // namespace

QPushButton* optionButton(QWidget* parent, const QString& name, const QString& caption, const QString& hint) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    // A push button in a QDialog is auto-default at first, so without this Enter could click it in
    // place of the dialog's main button.
    b->setAutoDefault(false);
    if (!hint.isEmpty())
        b->setStatusTip(hint);
    return b;
}

SelectionButtons selectionButtons(QWidget* parent, const QString& allName, const QString& noneName,
                                  const QString& invertName, const QString& allHint, const QString& noneHint,
                                  const QString& invertHint) {
    // All and None get statements of their own because C++ leaves the order of evaluating
    // arguments open. Creation order is Qt's default Tab order, so this keeps it All, None,
    // Invert.
    QPushButton* all = optionButton(parent, allName, QStringLiteral("All"), allHint);
    QPushButton* none = optionButton(parent, noneName, QStringLiteral("None"), noneHint);
    return inRow(all, none, optionButton(parent, invertName, QStringLiteral("Invert"), invertHint));
}

SelectionButtons tippedSelectionButtons(QWidget* parent, const QString& allTip, const QString& noneTip) {
    const auto button = [parent](const QString& caption, const QString& name, const QString& tip) {
        auto* b = new QPushButton(caption, parent);
        b->setObjectName(name);
        b->setToolTip(tip);
        return b;
    };
    QPushButton* all = button(QStringLiteral("All"), QStringLiteral("SelectAllBtn"), allTip);
    QPushButton* none = button(QStringLiteral("None"), QStringLiteral("SelectNoneBtn"), noneTip);
    return inRow(all, none,
                 button(QStringLiteral("Invert"), QStringLiteral("tripInvertSelectBtn"),
                        QStringLiteral("Invert the selection")));
}

SelectionButtons tripTractorButtons(QWidget* parent) {
    return selectionButtons(parent, QStringLiteral("SelectAllBtn"), QStringLiteral("SelectNoneBtn"),
                            QStringLiteral("tripInvertSelectBtn"), QStringLiteral("Select all trips/tractors"),
                            QStringLiteral("Select no trips/tractors (clear selection)"),
                            QStringLiteral("Invert the selection"));
}

// Each click asks `shown` for the tree anew, so one row of buttons can serve whichever tab is in
// front. None sets the option here, while SelectedOnlyOption::none() clears it. Invert is left
// unconnected, and both connections end when `context` is destroyed.
void connectAllNone(const SelectionButtons& buttons, QObject* context, std::function<ui::CheckTree&()> shown,
                    std::function<void(bool)> setSelectedOnly) {
    QObject::connect(buttons.all, &QPushButton::clicked, context, [shown, setSelectedOnly] {
        shown().checkAll();
        setSelectedOnly(false);
    });
    QObject::connect(buttons.none, &QPushButton::clicked, context, [shown, setSelectedOnly] {
        shown().checkNone();
        setSelectedOnly(true);
    });
}

namespace {

// Leaves the page without a layout and outside the tabs, because the two callers differ in what
// goes under the tree.
SelectionPage newPage(QTabWidget& tabs, const QString& pageName, const QString& treeName, const QString& treeHint) {
    SelectionPage page;
    page.page = new QWidget(&tabs);
    if (!pageName.isEmpty())
        page.page->setObjectName(pageName);
    page.tree = new ui::CheckTree(page.page);
    page.tree->setObjectName(treeName);
    if (!treeHint.isEmpty())
        page.tree->setStatusTip(treeHint);
    return page;
}

}  // namespace

SelectionPage addSelectionPage(QTabWidget& tabs, const QString& caption, const QString& pageName,
                               const QString& treeName, const QString& treeHint) {
    SelectionPage page = newPage(tabs, pageName, treeName, treeHint);
    (new QVBoxLayout(page.page))->addWidget(page.tree);
    tabs.addTab(page.page, caption);
    return page;
}

SelectionPage addSelectionPageWithButtons(QTabWidget& tabs, const QString& caption, const QString& pageName,
                                          const QString& treeName, const QString& prefix, const QString& treeHint) {
    SelectionPage page = newPage(tabs, pageName, treeName, treeHint);
    auto* layout = new QVBoxLayout(page.page);
    // With the prefix "driver" the names become driverSelectAllBtn, driverSelectNoneBtn and
    // driverInvertBtn.
    page.buttons = selectionButtons(page.page, prefix + QStringLiteral("SelectAllBtn"),
                                    prefix + QStringLiteral("SelectNoneBtn"), prefix + QStringLiteral("InvertBtn"));
    layout->addWidget(page.tree, 1);
    layout->addLayout(page.buttons.row);
    tabs.addTab(page.page, caption);
    return page;
}

// Both loops follow the order of `pages`, so index i means the same tree in `trees` and in the tab
// widget. shownTree() relies on this; inserting, moving or removing a tab later would break the
// match.
TreeTabs treeTabs(QWidget* parent, const QString& name, std::initializer_list<TreeTab> pages) {
    TreeTabs tabs;
    tabs.tabs = new QTabWidget(parent);
    tabs.tabs->setObjectName(name);
    for (const TreeTab& page : pages) {
        auto* tree = new ui::CheckTree(tabs.tabs);
        tree->setObjectName(page.treeName);
        tabs.trees.push_back(tree);
    }
    auto tree = tabs.trees.begin();
    for (const TreeTab& page : pages)
        tabs.tabs->addTab(*tree++, page.caption);
    tabs.buttons = selectionButtons(parent, QString(), QString(), QString());
    tabs.column = new QVBoxLayout;
    tabs.column->addWidget(tabs.tabs, 1);
    tabs.column->addLayout(tabs.buttons.row);
    return tabs;
}

TreeTabs tractorDriverTabs(QWidget* parent) {
    return treeTabs(parent, QStringLiteral("SetupSelection"),
                    {{QStringLiteral("Tractor"), QStringLiteral("TruckSelect")},
                     {QStringLiteral("Driver"), QStringLiteral("DriverSelect")}});
}

// Needs at least one tab, since QTabWidget::currentIndex() is -1 when there is none and the cast
// would make that a huge index. After tractorDriverTabs(), index 0 gives the TruckSelect tree and
// 1 the DriverSelect tree.
ui::CheckTree& TreeTabs::shownTree() const { return *trees[static_cast<std::size_t>(tabs->currentIndex())]; }

// The layout is already installed on the group box, so unlike the column of treeTabs() it needs no
// placing; the caller places only the group.
SelectionGroup selectionGroup(QWidget* parent, const QString& title, const QString& treeName, const QString& allName,
                              const QString& noneName, const QString& invertName) {
    SelectionGroup group;
    group.group = new QGroupBox(title, parent);
    group.layout = new QVBoxLayout(group.group);
    group.tree = new ui::CheckTree(group.group);
    group.tree->setObjectName(treeName);
    group.buttons = selectionButtons(group.group, allName, noneName, invertName);
    group.layout->addWidget(group.tree, 1);
    group.layout->addLayout(group.buttons.row);
    return group;
}

}  // namespace ledgrix::reports
