#include "reports/trips/qr_truck_list.h"

#include "data/data_module.h"
#include "platform/report/run_context.h"
#include "reports/report_text.h"

namespace ledgrix::reports::trips {

namespace {

using report::Band;
using report::BandPrint;
using report::Font;

struct Column {
    const char* head;
    const char* item;
    int line;  // 0 first line, 1 second line of the entry
    int x;
    int width;
};

constexpr Column Columns[] = {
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
    if (date.isEmpty() || (!earliest.isEmpty() && date < earliest))
        return QString();
    return report::formatDate(date, QStringLiteral("mm/dd/yy"));
}

ledgrix::Date truckListEarliestDate() { return ledgrix::Date::fromYmd(1950, 1, 1); }

TqrTruckList::TqrTruckList(QObject* owner)
    : ReportForm(QStringLiteral("qrTruckList"), owner), m_rows(data::zynDataModule().TruckTable) {}

TqrTruckList::~TqrTruckList() = default;

report::ReportDefinition TqrTruckList::definition() {
    report::ReportDefinition def;
    def.name = componentName();
    def.caption = QStringLiteral("Tractor List");
    def.data = &m_rows;
    def.pageHeader = standardHeader(def, QStringLiteral("Tractor List"));
    const Font head = Font::sans(7, true);
    const Font body = Font::sans(7);

    Band columns(QStringLiteral("columnHeader"), 26);
    for (const Column& c : Columns)
        columns.add(report::label({c.x, 2 + c.line * 10, c.width, 9}, QString::fromLatin1(c.head), head));
    columns.add(report::hRule(0, 24, def.contentWidth()));
    def.columnHeader = std::move(columns);

    Band detail(QStringLiteral("detailBand"), 22);
    for (const Column& c : Columns) {
        const QString field = QString::fromLatin1(c.item);
        std::function<QString(BandPrint&)> text = [field](BandPrint& p) { return p.text(field); };
        if (field == QLatin1String("FuelType"))
            text = [field](BandPrint& p) { return listFuelTypeText(p.text(field)); };
        else if (field == QLatin1String("AcquisitionType"))
            text = [field](BandPrint& p) { return acquisitionTypeText(p.text(field)); };
        else if (field == QLatin1String("DateAcquired") || field.endsWith(QLatin1String("Expire")))
            text = [field](BandPrint& p) { return listDateText(dateOf(p.value(field)), truckListEarliestDate()); };
        detail.add(report::computedText({c.x, c.line * 10, c.width, 9}, std::move(text), body), field);
    }
    def.detail = std::move(detail);
    def.pageFooter = standardFooter(def, componentName());
    return def;
}

}  // namespace ledgrix::reports::trips
