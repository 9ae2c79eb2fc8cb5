#pragma once
// The selection pages of the report options dialogs: tabs of check trees
// (trips, tractors, drivers, trailers) and the All, None and Invert buttons,
// either one row under the tabs or a row on each page.

#include <QString>

class QGroupBox;
class QHBoxLayout;
class QPushButton;
class QTabWidget;
class QVBoxLayout;
class QWidget;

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

// The buttons under the trips and tractors tabs: SelectAllBtn, SelectNoneBtn
// and tripInvertSelectBtn with their hints.
SelectionButtons tripTractorButtons(QWidget* parent);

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
