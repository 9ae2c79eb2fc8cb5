#pragma once
// Options of the driver, tractor and trailer lists (Report > List). The main
// window's ReportName ("driverlist", "trucklist", "trailerlist") tells the
// dialog which list it serves; the list prints its table in name or id order,
// optionally only the active rows.

#include "reports/report_options_fwd.h"

#include <QDialog>
#include <optional>

namespace ledgrix::db {
class Table;
}

namespace ledgrix::reports::trips {

enum class MasterList { Drivers, Tractors, Trailers };

// What each list prints and says.
struct MasterListInfo {
    MasterList list;
    QString reportName;   // "driverlist"
    QString label;        // "Driver List"
    QString indexName;    // "LastNameIdx"
    QString emptyText;    // the error box when the table has no rows
};
const MasterListInfo& masterListInfo(MasterList list);
// The list of a ReportName; nullopt for any other name.
std::optional<MasterList> masterListOf(const QString& reportName);

class TListReportOption : public QDialog {
    Q_OBJECT
public:
    explicit TListReportOption(QWidget* owner = nullptr);
    ~TListReportOption() override;

    // The list to serve instead of the main window's ReportName (tests, callers
    // without a main window).
    void setReportName(const QString& name) { m_reportName = name; }
    QString reportName() const;

    // Names the chosen list; with an empty table shows its message and
    // disables Print (every activation).
    void FormActivate();
    void printBtnClick();

    QLabel* selectedReportLabel = nullptr;
    QCheckBox* cbListActive = nullptr;
    QPushButton* printBtn = nullptr;
    QPushButton* closeBtn = nullptr;
    QStatusBar* StatusBar1 = nullptr;

    ReportOptionsFrame& frame() const { return *m_frame; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    ReportOptionsFrame* m_frame = nullptr;
    std::optional<QString> m_reportName;
};

// The dialog while a command shows it; nullptr otherwise.
inline TListReportOption* ListReportOption = nullptr;

// The data-module table a list prints.
db::Table& masterListTable(MasterList list);

}  // namespace ledgrix::reports::trips
