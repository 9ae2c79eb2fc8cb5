#pragma once
// The alias relocation dialog: points "zyn" at another directory that holds a
// data set and saves the change. The caller closes the database before the
// show and opens it again afterwards; the dialog opens no table.

#include "platform/ui/widget_fwd.h"

#include <QDialog>
#include <QString>

namespace ledgrix::data {

class DirectoryTree;
class GoStopLight;

class TSetAliasForm final : public QDialog {
    Q_OBJECT
public:
    explicit TSetAliasForm(QWidget* owner = nullptr);
    ~TSetAliasForm() override;

    // ---- controls
    DirectoryTree* aliasDirO = nullptr;
    QComboBox* aliasDriveC = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    GoStopLight* gostop = nullptr;             // the stop/go light
    QCheckBox* aliasChgPerm = nullptr;    // "Change alias &permanently": ticked, disabled
    QPushButton* selectBtn = nullptr;     // "&Change"
    QPushButton* cancelBtn = nullptr;
    QLabel* newAliasLocation = nullptr;
    QLabel* aliasLocation = nullptr;

    // Where the lists start (before the show). On this platform the drive is
    // usually empty and the path is the whole directory.
    void setStart(const QString& drive, const QString& path);

    // ---- handlers
    void FormShow();
    void aliasDriveCChange();
    void aliasDirOChange(const QString& directory);
    void aliasDirOClick(const QString& directory);
    void Memo1Enter();
    // Registers the alias at the selected directory and closes with Accepted;
    // an engine failure is shown and the dialog stays open.
    void selectBtnClick();
    void ShowCurrentAlias();
    void aliasDirOChangeDir(const QString& directory);

    // A directory picked as in the list (false when it does not exist).
    bool selectDirectory(const QString& directory);
    bool lightIsGreen() const;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The dialog while it is shown; nullptr otherwise.
inline TSetAliasForm* SetAliasForm = nullptr;

// Shows the dialog modally, started at drive and path. True when the alias
// was changed, false when the dialog was cancelled.
bool runSetAliasForm(QWidget* owner, const QString& drive, const QString& path);

}  // namespace ledgrix::data
