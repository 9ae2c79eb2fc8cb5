#include "reports/trips/qr_trailer_list.h"

#include "data/data_module.h"
#include "platform/report/run_context.h"
#include "reports/report_text.h"
#include "reports/trips/qr_truck_list.h"

namespace ledgrix::reports::trips {

namespace {

using report::Band;
using report::BandPrint;
using report::Font;

struct Column {
    const char* head;
    const char* item;
    int x;
    int width;
};

constexpr Column Columns[] = {
    {"Trailer ID", "TrailerId", 0, 58},
    {"Vehicle Identification No.", "Vin", 60, 100},
    {"Fuel Type", "FuelType", 162, 40},
    {"Make", "Make", 204, 50},
    {"Model", "Model", 256, 58},
    {"Acquisition Date", "DateAcquired", 316, 66},
    {"AcquisitonType", "AcquisitionType", 384, 60},
    {"Group", "GroupCode", 446, 38},
    {"Trailer Type", "Type", 486, 54},
};

}  // namespace

QString trailerTypeText(const QString& code) {
    static const std::pair<const char*, const char*> Types[] = {
        {"R", "Reefer"},      {"V", "Van"},       {"F", "Flat"},       {"S", "Step Deck"}, {"D", "Double Drop"},
        {"P", "Pneumatic"},   {"H", "Hopper"},    {"E", "End Dump"},   {"B", "Bottom Dump"}, {"L", "Side Rail"},
        {"Y", "Lowboy"},      {"W", "Livestock"}, {"T", "Tanker"}};
    for (const auto& [letter, text] : Types)
        if (code == QLatin1String(letter))
            return QString::fromLatin1(text);
    return QStringLiteral("** Unknown **");
}

TqrTrailerList::TqrTrailerList(QObject* owner)
    : ReportForm(QStringLiteral("qrTrailerList"), owner), m_rows(data::zynDataModule().TrailerTable) {}

TqrTrailerList::~TqrTrailerList() = default;

report::ReportDefinition TqrTrailerList::definition() {
    report::ReportDefinition def;
    def.name = componentName();
    def.caption = QStringLiteral("Trailer List");
    def.data = &m_rows;
    def.pageHeader = standardHeader(def, QStringLiteral("Trailer List"));
    const Font head = Font::sans(7, true);
    const Font body = Font::sans(7);

    Band columns(QStringLiteral("columnHeader"), 16);
    for (const Column& c : Columns)
        columns.add(report::label({c.x, 2, c.width, 9}, QString::fromLatin1(c.head), head));
    columns.add(report::hRule(0, 14, def.contentWidth()));
    def.columnHeader = std::move(columns);

    Band detail(QStringLiteral("detailBand"), 11);
    for (const Column& c : Columns) {
        const QString field = QString::fromLatin1(c.item);
        std::function<QString(BandPrint&)> text = [field](BandPrint& p) { return p.text(field); };
        if (field == QLatin1String("FuelType"))
            text = [field](BandPrint& p) { return listFuelTypeText(p.text(field)); };
        else if (field == QLatin1String("AcquisitionType"))
            text = [field](BandPrint& p) { return acquisitionTypeText(p.text(field)); };
        else if (field == QLatin1String("DateAcquired"))
            text = [field](BandPrint& p) { return listDateText(dateOf(p.value(field))); };
        else if (field == QLatin1String("Type"))
            text = [field](BandPrint& p) { return trailerTypeText(p.text(field)); };
        detail.add(report::computedText({c.x, 0, c.width, 9}, std::move(text), body), field);
    }
    def.detail = std::move(detail);
    def.pageFooter = standardFooter(def, componentName());
    return def;
}

}  // namespace ledgrix::reports::trips
