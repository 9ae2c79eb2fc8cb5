#pragma once
// The access dialog of the raw table viewer: the typed text is compared with
// the installation's viewer access code. Accepted when it matches, rejected
// otherwise and on Cancel. The typed text is shown as "*" and never kept. A
// wrong code waits its delay (AccessAttempts) before the dialog closes, and
// says so, counting the seconds down.

#include "platform/ui/widget_fwd.h"
#include "shell/table_viewer.h"

#include <QDialog>

class QBoxLayout;

namespace ledgrix::shell {

// The right-aligned "OK" (default) and "Cancel" buttons of the access dialogs,
// added to `layout`.
void addOkCancel(QDialog& dialog, QBoxLayout& layout, QPushButton*& ok, QPushButton*& cancel);

class TUnlockTable : public QDialog {
    Q_OBJECT
public:
    explicit TUnlockTable(ViewerAccessCode code, QWidget* owner = nullptr);
    ~TUnlockTable() override;

    QLineEdit* Password = nullptr;
    QLabel* Message = nullptr;  // the wait after a wrong code
    QPushButton* OKBtn = nullptr;
    QPushButton* CancelBtn = nullptr;

    void OKBtnClick();
    void CancelBtnClick();

    // "Wrong access code. You can try again in 3 seconds."
    static QString waitText(int secondsLeft);

private:
    ViewerAccessCode m_code;
};

}  // namespace ledgrix::shell
