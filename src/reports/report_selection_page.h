#pragma once
// The selection pages of the report options dialogs: tabs of check trees
// (trips, tractors, drivers, trailers) and the All, None and Invert buttons,
// either one row under the tabs or a row on each page.

#include "platform/ui/widget_fwd.h"

#include <QString>
#include <functional>
#include <initializer_list>
#include <vector>

class QObject;
class QHBoxLayout;
class QVBoxLayout;

namespace ledgrix::ui {
class CheckTree;
}

namespace ledgrix::reports {

// A push button of an options dialog: named, never the default button, with
// its status-bar hint when given.
QPushButton* optionButton(QWidget* parent, const QString& name, const QString& caption, const QString& hint = {});

struct SelectionButtons {
    QPushButton* all = nullptr;
    QPushButton* none = nullptr;
    QPushButton* invert = nullptr;
    QHBoxLayout* row = nullptr;  // the three side by side, for the caller's layout

    // Hands the three buttons to the dialog's members.
    void into(QPushButton*& allBtn, QPushButton*& noneBtn, QPushButton*& invertBtn) const {
        allBtn = all;
        noneBtn = none;
        invertBtn = invert;
    }
};

// "All", "None" and "Invert" with the given names and hints.
SelectionButtons selectionButtons(QWidget* parent, const QString& allName, const QString& noneName,
                                  const QString& invertName, const QString& allHint = {},
                                  const QString& noneHint = {}, const QString& invertHint = {});

// "All", "None" and "Invert" named SelectAllBtn, SelectNoneBtn and
// tripInvertSelectBtn with tool tips (Invert's: "Invert the selection").
// Unlike optionButton they stay auto-default: Enter on a focused one clicks it.
SelectionButtons tippedSelectionButtons(QWidget* parent, const QString& allTip, const QString& noneTip);

// The buttons under the trips and tractors tabs: SelectAllBtn, SelectNoneBtn
// and tripInvertSelectBtn with their hints.
SelectionButtons tripTractorButtons(QWidget* parent);

// All checks every node of the tree `shown` gives and clears the
// selection-only option; None unchecks them and sets it (`setSelectedOnly`
// sets or clears the option).
void connectAllNone(const SelectionButtons& buttons, QObject* context, std::function<ui::CheckTree&()> shown,
                    std::function<void(bool)> setSelectedOnly);

struct SelectionPage {
    QWidget* page = nullptr;
    ui::CheckTree* tree = nullptr;
    SelectionButtons buttons;  // empty unless the page has its own
};

// Adds a page titled `caption` to `tabs` holding a check tree named `treeName`
// (`pageName` and `treeHint` when given).
SelectionPage addSelectionPage(QTabWidget& tabs, const QString& caption, const QString& pageName,
                               const QString& treeName, const QString& treeHint = {});
// The same page with its own All, None and Invert under the tree, named
// <prefix>SelectAllBtn, <prefix>SelectNoneBtn and <prefix>InvertBtn.
SelectionPage addSelectionPageWithButtons(QTabWidget& tabs, const QString& caption, const QString& pageName,
                                          const QString& treeName, const QString& prefix,
                                          const QString& treeHint = {});

struct TreeTab {
    QString caption;
    QString treeName;
};

struct TreeTabs {
    QTabWidget* tabs = nullptr;
    std::vector<ui::CheckTree*> trees;  // in tab order
    SelectionButtons buttons;
    QVBoxLayout* column = nullptr;  // the tabs (stretched) over the buttons, for the dialog's layout

    ui::CheckTree& shownTree() const;
};

// A tab widget named `name` whose pages are check trees, one a tab, then
// unnamed All, None and Invert for the dialog to place under it.
TreeTabs treeTabs(QWidget* parent, const QString& name, std::initializer_list<TreeTab> pages);
// SetupSelection with "Tractor" (TruckSelect) and "Driver" (DriverSelect).
TreeTabs tractorDriverTabs(QWidget* parent);

struct SelectionGroup {
    QGroupBox* group = nullptr;
    QVBoxLayout* layout = nullptr;  // tree, then the buttons; the caller may add more under them
    ui::CheckTree* tree = nullptr;
    SelectionButtons buttons;
};

// A group titled `title` holding a check tree named `treeName` with All, None
// and Invert (named as given) under it.
SelectionGroup selectionGroup(QWidget* parent, const QString& title, const QString& treeName, const QString& allName,
                              const QString& noneName, const QString& invertName);

}  // namespace ledgrix::reports
