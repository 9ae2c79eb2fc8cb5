/*
 * Builds the tractor list from one column table that supplies both the headings and the two
 * printed lines of an entry, so captions and values share their positions. definition() joins that
 * table to the shared list layout and to a cursor over the data module's tractor table. The text
 * functions turn stored codes and dates into what the reader sees.
 */
#include "reports/trips/qr_truck_list.h"

#include "data/data_module.h"
#include "platform/report/run_context.h"
#include "platform/ui/date_texts.h"
#include "reports/report_text.h"
#include "reports/trips/list_columns.h"

namespace ledgrix::reports::trips {

namespace {

// Caption, field, line within the entry (0 or 1), left edge and width. Ranges on one line must not
// overlap: the first ends at 60, the next starts at 62.
constexpr ListColumn Columns[] = {
    {"Tractor ID", "TruckID", 0, 0, 60},
    {"Vehicle Identification No.", "Vin", 0, 62, 100},
    {"Fuel Type", "FuelType", 0, 164, 40},
    {"Tax Weight", "TaxWeight", 0, 206, 44},
    {"Make", "Make", 0, 252, 68},
    {"Model", "Model", 0, 322, 82},
    {"Acquisition Date", "DateAcquired", 0, 406, 68},
    {"AcquisitonType", "AcquisitionType", 0, 476, 64},
    {"License", "License", 1, 72, 100},
    {"State", "LicenseState", 1, 174, 30},
    {"Expire Dt.", "LicenseExpire", 1, 206, 56},
    {"Other License", "OthLicense", 1, 278, 100},
    {"Other Expire Dt.", "OthLicenseExpire", 1, 380, 70},
    {"Group", "GroupCode", 1, 480, 60},
};

}  // namespace

QString acquisitionTypeText(const QString& code) {
    if (code.isEmpty())
        return QString();
    if (code == QLatin1String("O"))
        return QStringLiteral("Owner-Operator");
    if (code == QLatin1String("P"))
        return QStringLiteral("Purchased");
    if (code == QLatin1String("L"))
        return QStringLiteral("Leased");
    // Matching is exact, so a lower-case "o" ends here too, whereas listFuelTypeText leaves an
    // unmatched code blank.
    return QStringLiteral("**Unknown**");
}

QString listFuelTypeText(const QString& code) {
    if (code == QLatin1String("G"))
        return QStringLiteral("Gasoline");
    if (code == QLatin1String("P"))
        return QStringLiteral("Propane");
    if (code == QLatin1String("D"))
        return QStringLiteral("Diesel");
    return QString();
}

QString listDateText(ledgrix::Date date, ledgrix::Date earliest) {
    // The limit itself still prints: with 01/01/1950, only 12/31/1949 and earlier go blank.
    if (date.isEmpty() || (!earliest.isEmpty() && date < earliest))
        return QString();
    return ui::twoDigitYearDate(date);
}

ledgrix::Date truckListEarliestDate() { return ledgrix::Date::fromYmd(1950, 1, 1); }

// Binds to the table at construction, so the data module must exist first.
TqrTruckList::TqrTruckList(QObject* owner)
    : ReportForm(QStringLiteral("qrTruckList"), owner), m_rows(data::zynDataModule().TruckTable) {}

TqrTruckList::~TqrTruckList() = default;

report::ReportDefinition TqrTruckList::definition() {
    report::ReportDefinition def = listDefinition(*this, QStringLiteral("Tractor List"), m_rows);
    def.columnHeader = listColumnHeader(Columns, 2, def.contentWidth(), report::Font::sans(7, true), 9);
    def.detail = listDetail(Columns, 22, truckListEarliestDate());
    return def;
}

}  // namespace ledgrix::reports::trips
