#pragma once
// The new data set dialog and its driver MakeNewDatabase. The dialog is thin:
// NewDataDirChoice decides what it offers and NewDataSet does the work.

#include "data/new_db.h"
#include "platform/ui/control_helpers.h"
#include "platform/ui/widget_fwd.h"

#include <QDialog>
#include <QString>

namespace ledgrix::data {

class DirectoryTree;
class GoStopLight;
class TDBTools;

class TnewDataDirForm final : public QDialog {
    Q_OBJECT
public:
    explicit TnewDataDirForm(TDBTools& tools, QWidget* owner = nullptr);
    ~TnewDataDirForm() override;

    // ---- controls
    DirectoryTree* newDirO = nullptr;
    QComboBox* DriveComboBox1 = nullptr;
    QCheckBox* makeNewDirCB = nullptr;      // "Create a new folder named:"
    QLineEdit* newDirNameEdit = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    GoStopLight* gostop = nullptr;               // the stop/go light
    QLabel* dirContains = nullptr;
    QLabel* chosenPath = nullptr;           // the directory chosen in the tree, in full
    QCheckBox* changeAlias = nullptr;       // "Set alias to new dataset directory"
    QCheckBox* CopyStateCB = nullptr;       // "Copy current state tax files to new directory"
    QWidget* cStatPanel = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QPushButton* createBtn = nullptr;
    QPushButton* cancelBtn = nullptr;
    QStatusBar* StatusBar1 = nullptr;

    // ---- handlers
    void FormShow();
    void newDirOChange(const QString& directory);
    void DriveComboBox1Change();
    void makeNewDirCBClick();
    void newDirNameEditChange();
    void CopyStateCBClick();
    // Creates the data set and closes the dialog: Accepted when every table
    // was created, Rejected otherwise.
    void createBtnClick();
    void FormKeyUp(int key);
    void StopGoLight();

    // A directory picked as in the tree (false when it does not exist).
    bool selectDirectory(const QString& directory);
    const NewDataDirChoice& choice() const { return m_choice; }
    bool lightIsGreen() const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateCreateButton();

    TDBTools& m_tools;
    NewDataDirChoice m_choice;
    ui::KeyPresses m_presses;  // keys pressed in the form, for the key preview's releases
};

// The dialog while it is shown; nullptr otherwise.
inline TnewDataDirForm* newDataDirForm = nullptr;

// Shows the new data set dialog modally, then "Data files were created" or,
// when it was cancelled or a table failed, "New data files were not created".
// True when data files were created. The caller stops the reminder timer
// before and (from the menu, when nothing was created) starts it again.
bool MakeNewDatabase(bool fromMenu, QWidget* owner = nullptr);

}  // namespace ledgrix::data
