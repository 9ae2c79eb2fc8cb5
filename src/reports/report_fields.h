#pragma once
// The main window's report fields as the report dialogs read them. The report
// layers sit below the main window, so the window lends these fields through
// this small interface (installed at start-up, cleared at exit).

#include <QString>

namespace ledgrix::reports {

class MainReportFields {
public:
    virtual ~MainReportFields() = default;
    // TLedgrixMain.ReportName: "driverlist", "trucklist", "trailerlist", or
    // the statistics report's name.
    virtual QString reportName() const = 0;
    // TLedgrixMain.ReportForDrivers.
    virtual bool reportForDrivers() const = 0;
    virtual void setReportForDrivers(bool forDrivers) = 0;
};

// The installed fields; null when none is installed.
MainReportFields* mainReportFields();
// Installs the fields (not owned); returns the previous ones.
MainReportFields* installMainReportFields(MainReportFields* fields);

}  // namespace ledgrix::reports
