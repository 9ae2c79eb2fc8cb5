#pragma once
// The raw table viewer (Utility > View Data Tables): any stored table in a
// grid with its record count and indexes. Tables open locked; "&Unlock" asks
// for the viewer access code (TUnlockTable) once until the next Lock. The
// rules live in TableViewer.

#include "platform/ui/widget_fwd.h"
#include "shell/table_viewer.h"

#include <QDialog>

namespace ledgrix::ui {
class DatasetGrid;
class DatasetNavigator;
}

namespace ledgrix::shell {

class TViewDataTables : public QDialog {
    Q_OBJECT
public:
    explicit TViewDataTables(QWidget* owner = nullptr);
    ~TViewDataTables() override;

    TableViewer& viewer() { return m_viewer; }

    QListWidget* tableList = nullptr;
    QPushButton* openBtn = nullptr;   // "&Open Table"
    QPushButton* lockBtn = nullptr;   // "&Unlock Table", then "&Unlock" / "&Lock"
    QPushButton* closeBtn = nullptr;
    QPushButton* codeBtn = nullptr;   // "&Access Code...": sets or changes the access code
    QToolButton* sortBtn = nullptr;
    ui::DatasetNavigator* DBNavigator1 = nullptr;
    ui::DatasetNavigator* editNav = nullptr;
    ui::DatasetGrid* tableGrid = nullptr;
    QLabel* tableNameLabel = nullptr;
    QLabel* numRecLabel = nullptr;
    QLabel* numIndexLabel = nullptr;
    QLabel* currentIdxLabel = nullptr;
    QLabel* idxFieldsLabel = nullptr;
    QLabel* StatusLabel = nullptr;
    // The hint bar while the dialog is shown.
    QStatusBar* ViewTablesStatusBar = nullptr;

    void FormActivate();
    void openBtnClick();
    void lockBtnClick();
    void codeBtnClick();
    void sortBtnClick();
    void FormClose();

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    bool askAccess();
    void showLockState();
    void showIndex();

    TableViewer m_viewer;
    bool m_activated = false;
};

// The dialog while a command shows it; nullptr otherwise.
inline TViewDataTables* ViewDataTables = nullptr;

}  // namespace ledgrix::shell
