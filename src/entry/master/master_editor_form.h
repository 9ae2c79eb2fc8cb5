#pragma once
// The frame the master-data editor dialogs share: left the search box, the
// navigator and the grid over the edited table, right the editor's own
// controls above the Add, Edit, Del, Save and "&Close" buttons and the
// status bar. Buttons and keys run the steps of the dialog's MasterEditor:
// Esc clicks "&Close", Ctrl+A Add, Ctrl+D Del, Ctrl+E Edit, Ctrl+S Save,
// Ctrl+X cancels the entry, Ctrl+W shows the dialog's name in the status bar.

#include "entry/master/master_editor.h"
#include "platform/ui/control_helpers.h"
#include "platform/ui/dataset_model.h"
#include "platform/ui/dataset_navigator.h"

#include <QDialog>
#include <QStringList>
#include <initializer_list>

class QComboBox;
class QGridLayout;
class QLabel;
class QKeyEvent;
class QLineEdit;
class QPushButton;
class QStatusBar;

namespace ledgrix::entry {

class MasterEditorForm : public QDialog {
    Q_OBJECT
public:
    ~MasterEditorForm() override;

    QLineEdit* ISearchField = nullptr;
    ui::DatasetNavigator* DBNavigator1 = nullptr;
    ui::DatasetGrid* RxDBGrid1 = nullptr;
    QPushButton* AddBtn = nullptr;
    QPushButton* EditBtn = nullptr;
    QPushButton* DelBtn = nullptr;
    QPushButton* SaveBtn = nullptr;
    QPushButton* CloseBtn = nullptr;

    virtual void AddBtnClick();
    void EditBtnClick();
    void SaveBtnClick();
    void DelBtnClick();
    void CloseBtnClick();

    // Esc and the window's close button click "&Close".
    void reject() override;
    void done(int result) override;

protected:
    struct Texts {
        QString heading;
        QString searchLabel;
        QString addHint, editHint, delHint, saveHint, searchHint;
    };
    MasterEditorForm(MasterEditor& editor, QWidget* owner);
    // Builds the frame; `fields` is the grid the caller fills with its
    // controls. The status bar comes back through `statusBar`.
    QGridLayout* buildFrame(const Texts& texts, std::vector<ui::GridColumn> columns, QStatusBar*& statusBar,
                            const QString& statusBarName);
    // Call once every control exists: the dialog sees keys first, Tab
    // follows the reading order of the controls, and Add, Edit, Del and Save
    // take access keys no label of the dialog holds.
    void watchKeys();

    // Controls bound to a field of `table`, named `name` (their object name).
    QLineEdit* boundEdit(QLineEdit*& edit, db::Table& table, const char* name, const char* field, bool capitals);
    QLineEdit* boundDate(QLineEdit*& edit, db::Table& table, const char* name, const char* field);
    QComboBox* boundCombo(QComboBox*& combo, db::Table& table, const char* name, const char* field,
                          const QStringList& items, const QStringList& values);
    // How a tractor or trailer was acquired: the words offered, the codes stored.
    static const QStringList& acquisitionWords();
    static const QStringList& acquisitionCodes();
    // One row of `grid`: the caption, the buddy of the first control, and the controls side by side.
    QLabel* addLine(QGridLayout* grid, int row, const char* caption, std::initializer_list<QWidget*> controls);

    // The result "&Close" closes with.
    virtual int closeResult() const { return QDialog::Rejected; }
    virtual void focusKeyBox() = 0;
    virtual void navigatorClicked(ui::DatasetNavigator::Button button);
    // A key pressed in `watched`; true when it goes no further.
    virtual bool controlKeyPress(QObject* watched, QKeyEvent* event);

    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    MasterEditor& m_editor;
    QStatusBar* m_statusBar = nullptr;

private:
    bool m_shown = false;
    bool m_closed = false;
    ui::EditorKeys m_keys;
};

// Sets a control's hint (status tip and tool tip).
using ui::setHint;

}  // namespace ledgrix::entry
