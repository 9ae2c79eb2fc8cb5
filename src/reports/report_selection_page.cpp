#include "reports/report_selection_page.h"

#include "platform/ui/check_tree.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace ledgrix::reports {

QPushButton* optionButton(QWidget* parent, const QString& name, const QString& caption, const QString& hint) {
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(name);
    b->setAutoDefault(false);
    if (!hint.isEmpty())
        b->setStatusTip(hint);
    return b;
}

SelectionButtons selectionButtons(QWidget* parent, const QString& allName, const QString& noneName,
                                  const QString& invertName, const QString& allHint, const QString& noneHint,
                                  const QString& invertHint) {
    SelectionButtons buttons;
    buttons.all = optionButton(parent, allName, QStringLiteral("All"), allHint);
    buttons.none = optionButton(parent, noneName, QStringLiteral("None"), noneHint);
    buttons.invert = optionButton(parent, invertName, QStringLiteral("Invert"), invertHint);
    buttons.row = new QHBoxLayout;
    buttons.row->addWidget(buttons.all);
    buttons.row->addWidget(buttons.none);
    buttons.row->addWidget(buttons.invert);
    return buttons;
}

SelectionButtons tripTractorButtons(QWidget* parent) {
    return selectionButtons(parent, QStringLiteral("SelectAllBtn"), QStringLiteral("SelectNoneBtn"),
                            QStringLiteral("tripInvertSelectBtn"), QStringLiteral("Select all trips/tractors"),
                            QStringLiteral("Select no trips/tractors (clear selection)"),
                            QStringLiteral("Invert the selection"));
}

namespace {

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
    page.buttons = selectionButtons(page.page, prefix + QStringLiteral("SelectAllBtn"),
                                    prefix + QStringLiteral("SelectNoneBtn"), prefix + QStringLiteral("InvertBtn"));
    layout->addWidget(page.tree, 1);
    layout->addLayout(page.buttons.row);
    tabs.addTab(page.page, caption);
    return page;
}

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
