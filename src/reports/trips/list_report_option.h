#pragma once
// Options of the driver, tractor and trailer lists (Report > List).
// Until its content lands it is a shell: its caption and a Close button.

#include <QDialog>

namespace ledgrix::reports::trips {

class TListReportOption : public QDialog {
    Q_OBJECT
public:
    explicit TListReportOption(QWidget* owner = nullptr);
    ~TListReportOption() override;
};

// The dialog while a command shows it; nullptr otherwise.
inline TListReportOption* ListReportOption = nullptr;

}  // namespace ledgrix::reports::trips
