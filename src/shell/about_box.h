#pragma once
// The about box (Help > About Ledgrix): the product name, the legal copyright
// and the file version from the program's version strings; "&More" opens
// TMoreInfo with the program's folder and the parameters of the alias "zyn".

#include "platform/ui/widget_fwd.h"
#include "shell/version_info.h"

#include <QDialog>
#include <QStringList>

namespace ledgrix::db {
class Session;
}

namespace ledgrix::shell {

// The folder of a program file, ending in a separator.
QString programFolder(const QString& programFile);
// The alias's parameters as the session reports them, "NAME=value" each, in
// the session's order; none for an alias without parameters (or unknown).
QStringList aliasParameterLines(const db::Session& session, const QString& alias);

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget* owner = nullptr);
    ~TAboutBox() override;

    QLabel* ProductName = nullptr;
    QLabel* Label7 = nullptr;
    QLabel* ProductLegalLabel = nullptr;  // linked as CtlLegalCopyRight
    QLabel* Label8 = nullptr;
    QLabel* FileVersionLabel = nullptr;   // linked as CtlFileVersion
    QPushButton* BitBtn1 = nullptr;       // "&More"
    QPushButton* CloseBtn = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    TVersionInfo* VerInfo = nullptr;

    void FormShow();
    void BitBtn1Click();

protected:
    void showEvent(QShowEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
};

class TMoreInfo : public QDialog {
    Q_OBJECT
public:
    explicit TMoreInfo(QWidget* owner = nullptr);
    ~TMoreInfo() override;

    QLabel* ProgramPathLabel = nullptr;
    QPlainTextEdit* InfoListBox = nullptr;
    QPushButton* OKButton = nullptr;

    void FormShow();

protected:
    void showEvent(QShowEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
};

// The dialog while a command shows it; nullptr otherwise.
inline TAboutBox* AboutBox = nullptr;

}  // namespace ledgrix::shell
