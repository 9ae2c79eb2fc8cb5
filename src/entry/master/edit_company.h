#pragma once
// The company information and preferences editor (Utility > Edit Company /
// Preferences, and the start-up while no company row exists). The left half
// edits the company's identity, the right half its preferences on three
// pages; every control is bound to the data module's CompanyTable. The rules
// behind the controls are CompanyEditor's.
//
// Results: Accepted after "&Save and Exit" (and Esc), Rejected after
// "&Cancel and Exit". Closing the window while the row holds a change asks
// "Save changes?" first. The close check may keep the dialog open.

#include "entry/master/company_editor.h"
#include "platform/ui/control_helpers.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QComboBox;
class QFileSystemModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QStatusBar;
class QTabWidget;
class QTreeView;
class QWidget;

namespace ledgrix::ui {
class EditBinding;
class RadioGroupBox;
}

namespace ledgrix::entry {

class TEditCompany : public QDialog {
    Q_OBJECT
public:
    explicit TEditCompany(QWidget* owner = nullptr);
    ~TEditCompany() override;

    CompanyEditor& editor() { return m_editor; }

    // ---- company panel
    QLineEdit* CompanyNameEdit = nullptr;
    QLineEdit* Address1Edit = nullptr;
    QLineEdit* Address2Edit = nullptr;
    QLineEdit* CityEdit = nullptr;
    QComboBox* StateSelect = nullptr;
    QLineEdit* ZipCodeEdit = nullptr;
    QLineEdit* PhoneEdit = nullptr;
    QLineEdit* FaxEdit = nullptr;
    QLineEdit* EmailEdit = nullptr;
    QLineEdit* FedIDEdit = nullptr;
    QLineEdit* IFTANumberEdit = nullptr;
    QLineEdit* OwnerNameEdit = nullptr;
    QLineEdit* ICCNumberEdit = nullptr;
    QComboBox* BaseStateLookupCombo = nullptr;
    QPushButton* closeBtn = nullptr;   // "&Save and Exit"
    QPushButton* cancelBtn = nullptr;  // "&Cancel and Exit"
    // The hint bar while the dialog is shown.
    QStatusBar* EditCompanyStatusBar = nullptr;

    // ---- preference pages
    QTabWidget* CoOptions = nullptr;
    QWidget* inputPage = nullptr;
    QWidget* reportPage = nullptr;
    QWidget* systemPage = nullptr;
    QStatusBar* EditPreferencesStatusBar = nullptr;

    QCheckBox* NewTripNoEdit = nullptr;
    QCheckBox* SkipOdometerEdit = nullptr;
    QCheckBox* AutoInsertEdit = nullptr;
    QCheckBox* CheckFuelAgainstMileage = nullptr;
    ui::RadioGroupBox* DefaultMileageEntryEdit = nullptr;
    ui::RadioGroupBox* GroupCodeFromEdit = nullptr;
    ui::RadioGroupBox* UseDateEdit = nullptr;

    ui::RadioGroupBox* DBRadioGroup1 = nullptr;  // "Print Mode"
    QCheckBox* DBCheckBox2 = nullptr;        // "Report Full State Name on IFTA Report"
    QCheckBox* DBCheckBox1 = nullptr;        // "Report Fuel Type on IFTA Report"

    ui::RadioGroupBox* rgWhichDir = nullptr;
    QLabel* whichDirLabel = nullptr;
    QLineEdit* TempPathEdit = nullptr;
    QPushButton* createNewDirBtn = nullptr;
    QLineEdit* newDirNameEdit = nullptr;
    QTreeView* tempPathDirTree = nullptr;
    QPushButton* usePathBtn = nullptr;

    // The folder highlighted in tempPathDirTree ("" when none).
    QString highlightedFolder() const;
    void setHighlightedFolder(const QString& path);

    // ---- handlers
    void closeBtnClick();    // "&Save and Exit"
    void cancelBtnClick();   // "&Cancel and Exit"
    void rgWhichDirClick(int index);
    void usePathBtnClick();
    void createNewDirBtnClick();

    // The window's close button and Esc of the base class land here.
    void reject() override;
    // Every close passes the close check first.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildCompanyPanel(QWidget* panel);
    void buildPreferencePages(QWidget* panel);
    QWidget* buildInputPage();
    QWidget* buildReportPage();
    QWidget* buildSystemPage();
    void bindPathEdit(int whichDir);

    CompanyEditor m_editor;
    QFileSystemModel* m_dirModel = nullptr;
    ui::EditBinding* m_pathBinding = nullptr;
    bool m_prepared = false;
    ui::EditorKeys m_keys;
};

// The dialog while a command shows it; nullptr otherwise.
inline TEditCompany* EditCompany = nullptr;

}  // namespace ledgrix::entry
