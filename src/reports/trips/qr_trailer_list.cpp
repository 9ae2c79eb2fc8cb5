/*
 * Builds the trailer list from a single table that gives the shared list helpers each column's
 * heading, field name, position and width. A cursor over the shared trailer table supplies the
 * rows. Type is the one column with its own text function, which turns the stored letter into a
 * word through trailerTypeText.
 */
#include "reports/trips/qr_trailer_list.h"

#include "data/data_module.h"
#include "platform/report/run_context.h"
#include "reports/report_text.h"
#include "reports/trips/list_columns.h"
#include "reports/trips/qr_truck_list.h"

namespace ledgrix::reports::trips {

namespace {

constexpr ListColumn Columns[] = {
    {"Trailer ID", "TrailerId", 0, 0, 58},
    {"Vehicle Identification No.", "Vin", 0, 60, 100},
    {"Fuel Type", "FuelType", 0, 162, 40},
    {"Make", "Make", 0, 204, 50},
    {"Model", "Model", 0, 256, 58},
    {"Acquisition Date", "DateAcquired", 0, 316, 66},
    {"AcquisitonType", "AcquisitionType", 0, 384, 60},
    {"Group", "GroupCode", 0, 446, 38},
    {"Trailer Type", "Type", 0, 486, 54},
};

}  // namespace

QString trailerTypeText(const QString& code) {
    static const std::pair<const char*, const char*> Types[] = {
        {"R", "Reefer"},      {"V", "Van"},       {"F", "Flat"},       {"S", "Step Deck"}, {"D", "Double Drop"},
        {"P", "Pneumatic"},   {"H", "Hopper"},    {"E", "End Dump"},   {"B", "Bottom Dump"}, {"L", "Side Rail"},
        {"Y", "Lowboy"},      {"W", "Livestock"}, {"T", "Tanker"}};
    // The match is exact and case-sensitive: "R" gives "Reefer", while "r", "R " and an empty code
    // run through the whole table and end as unknown.
    for (const auto& [letter, text] : Types)
        if (code == QLatin1String(letter))
            return QString::fromLatin1(text);
    return QStringLiteral("** Unknown **");
}

TqrTrailerList::TqrTrailerList(QObject* owner)
    : ReportForm(QStringLiteral("qrTrailerList"), owner), m_rows(data::zynDataModule().TrailerTable) {}

TqrTrailerList::~TqrTrailerList() = default;

report::ReportDefinition TqrTrailerList::definition() {
    report::ReportDefinition def = listDefinition(*this, QStringLiteral("Trailer List"), m_rows);
    def.columnHeader = listColumnHeader(Columns, 1, def.contentWidth(), report::Font::sans(7, true), 9);
    def.detail = listDetail(Columns, 11, ledgrix::Date(), [](const QString& field) -> ListText {
        if (field != QLatin1String("Type"))
            return {};
        // The field name is captured by value because this function runs at print time, after the
        // callback's reference parameter has gone.
        return [field](report::BandPrint& p) { return trailerTypeText(p.text(field)); };
    });
    return def;
}

}  // namespace ledgrix::reports::trips
