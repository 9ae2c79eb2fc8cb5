/*
 * Lays out a landscape list of the driver table, giving each driver two text lines in one detail
 * band. The constructor binds a cursor to the shared table; definition() passes it to
 * listDefinition and then fills in the column header and the detail band. Headings and detail
 * fields both take their positions from Columns, so a column moved there moves in both places.
 * Cell text is fetched through lambdas from the row being printed, not while the definition is
 * built.
 */
#include "reports/trips/qr_driver_list.h"

#include "data/data_module.h"
#include "platform/report/run_context.h"
#include "reports/layout_names.h"
#include "reports/trips/list_columns.h"

namespace ledgrix::reports::trips {

namespace {

using namespace layout_names;

// Name, Address, City, State / Zip, Phone, Notify Name, Notify Phone, across
// a landscape page: seven columns of names and addresses do not fit a portrait one.
constexpr ListColumn Columns[] = {
    {"Name", nullptr, 0, 0, 172},           {"Address", nullptr, 0, 175, 136}, {"City", nullptr, 0, 314, 72},
    {"State  /  Zip", nullptr, 0, 389, 68}, {"Phone", nullptr, 0, 460, 64},    {"Notify Name", nullptr, 0, 527, 125},
    {"Notify Phone", nullptr, 0, 655, 65}};

}  // namespace

// The middle name is trimmed before its first letter is taken, so " Lee" gives "L" and not a
// blank. "Smith", "Ann", " Lee" becomes "Smith, Ann L"; an empty or blank middle name adds
// nothing, not even the separating blank.
QString driverListName(const QString& lastName, const QString& firstName, const QString& middleName) {
    const QString initial = middleName.trimmed().left(1);
    return lastName + QStringLiteral(", ") + firstName + (initial.isEmpty() ? QString() : QLatin1Char(' ') + initial);
}

TqrDriverList::TqrDriverList(QObject* owner)
    : ReportForm(QStringLiteral("qrDriverList"), owner), m_rows(data::zynDataModule().DriverTable) {}

TqrDriverList::~TqrDriverList() = default;

report::ReportDefinition TqrDriverList::definition() {
    report::ReportDefinition def =
        listDefinition(*this, QStringLiteral("Driver List"), m_rows, report::Orientation::Landscape);
    const Font body = Font::sans(8);

    def.columnHeader = listColumnHeader(Columns, 1, def.contentWidth(), Font::sans(8, true), 11);

    Band detail(QStringLiteral("detailBand"), 24);
    const auto text = [](const char* field) {
        // The returned function keeps only the pointer and runs at print time, so the field name
        // must live as long as the definition. The string literals passed here do.
        return [field](BandPrint& p) { return p.text(QString::fromLatin1(field)); };
    };
    detail.add(report::computedText({Columns[0].x, 0, Columns[0].width, 11},
                                    [](BandPrint& p) {
                                        return driverListName(p.text(QStringLiteral("LastName")),
                                                              p.text(QStringLiteral("FirstName")),
                                                              p.text(QStringLiteral("MiddleName")));
                                    },
                                    body),
               QStringLiteral("name"));
    const struct {
        int column;
        int line;
        const char* field;
    } fields[] = {{1, 0, "Address1"}, {1, 1, "Address2"},   {2, 0, "City"},         {4, 0, "Phone"},
                  {5, 0, "NotifyName1"}, {5, 1, "NotifyName2"}, {6, 0, "NotifyPhone1"}, {6, 1, "NotifyPhone2"}};
    for (const auto& f : fields) {
        const ListColumn& c = Columns[f.column];
        detail.add(report::computedText({c.x, f.line * 11, c.width, 11}, text(f.field), body),
                   QString::fromLatin1(f.field));
    }
    // State and Zip share column 3: State covers 389 to 405, and Zip starts at 407 and ends at
    // 457, the column's own right edge.
    detail.add(report::computedText({Columns[3].x, 0, 16, 11}, text("State"), body), QStringLiteral("State"));
    detail.add(report::computedText({Columns[3].x + 18, 0, Columns[3].width - 18, 11}, text("Zip"), body),
               QStringLiteral("Zip"));
    def.detail = std::move(detail);
    return def;
}

}  // namespace ledgrix::reports::trips
