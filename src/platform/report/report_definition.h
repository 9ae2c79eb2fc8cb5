#pragma once
// A report's layout and handlers: bands of items, groups, sub-details and the
// report-level events. A definition holds no state of a run: everything a run
// computes (running totals, "the trip shown on the last page header") lives in
// the RunContext that each generation creates afresh (RunContext::state<T>()).
//
// Print order of one generation:
//   report start (onStart), then the first row is fetched;
//   title (once, at the top of the first page), page header, column header;
//   for each row: the headers of the groups whose key changed (outer first),
//     detail, its child bands, the sub-details (header, rows, footer);
//     when the next row changes a group key, or at the end of the data, the
//     footers of the finished groups (inner first) with the cursor put back on
//     the group's last row;
//   summary; the page footer of the last page.
// Every page carries page header, column header and page footer; a band that
// does not fit above the page footer moves to a new page. A report without rows
// still prints its headers, its summary and its footer.

#include "platform/report/cursor.h"
#include "platform/report/report_types.h"

#include <QString>
#include <functional>
#include <optional>
#include <vector>

namespace ledgrix::report {

class BandPrint;
class RunContext;

// Formats a field's value through a display mask (number or date mask). An
// empty mask asks for the plain text of the value.
using ValueFormatter = std::function<QString(const FieldValue& value, const QString& mask)>;

enum class ItemKind {
    Text,      // fixed text, one or more lines ("\r\n" or "\n" break lines)
    Field,     // a field of the band's cursor (or of `source`) through `mask`
    Computed,  // text produced by `compute` when the band prints
    HLine,     // rule from (x, y) to (x + width, y)
    VLine,     // rule from (x, y) to (x, y + height)
    Box,       // rectangle outline
};

struct Item {
    ItemKind kind = ItemKind::Text;
    QString name;       // lets handlers address the item (BandPrint::item)
    Rect rect;          // relative to the band: x from the left margin, y from the band's top
    QString text;       // Text
    QString field;      // Field
    QString mask;       // Field: display mask; empty prints the plain value
    const Cursor* source = nullptr;  // Field: read here instead of the band's cursor
    std::function<QString(BandPrint&)> compute;  // Computed
    Font font;
    Align align = Align::Left;
    // Multi-line text grows downward by whole lines (Font::lineHeight) and the
    // band grows with it; without it the text keeps the item's height.
    bool autoStretch = false;
    bool wordWrap = false;
    int penWidth = 1;   // rules and boxes, points
    Color color;        // ink of the text, rule or box
    bool visible = true;
};

Item label(Rect rect, const QString& text, const Font& font = {}, Align align = Align::Left);
Item dataField(Rect rect, const QString& field, const QString& mask = {}, const Font& font = {},
               Align align = Align::Left);
Item computedText(Rect rect, std::function<QString(BandPrint&)> compute, const Font& font = {},
                  Align align = Align::Left);
// Multi-line text that stretches its band.
Item memo(Rect rect, const QString& text, const Font& font = {});
Item hRule(int x, int y, int width, int penWidth = 1);
Item vRule(int x, int y, int height, int penWidth = 1);
Item box(Rect rect, int penWidth = 1);

struct Band {
    QString name;       // the component name; the page model and its dump show it
    int height = 0;     // points; stretching items may make a printed band taller
    std::vector<Item> items;
    // May suppress the band for this turn (BandPrint::suppress) and set texts.
    std::function<void(BandPrint&)> beforePrint;
    // After the band's turn, printed or not (BandPrint::printed tells).
    std::function<void(BandPrint&)> afterPrint;
    // Bands printed right after this one, in order.
    std::vector<Band> children;
    // For a child band: print also when the parent's before-print suppressed it.
    bool printWhenParentSuppressed = true;

    Band() = default;
    explicit Band(QString bandName, int bandHeight = 0)
        : name(std::move(bandName)), height(bandHeight) {}

    // Adds an item; the reference stays valid until the next add.
    Item& add(Item item, const QString& itemName = {});
    Band& addChild(Band child);
};

struct GroupOptions {
    bool newPage = false;          // the group's header starts a new page (not when the page has no body yet)
    bool repeatOnNewPage = false;  // print the header again at the top of continuation pages
};

// Rows with the same key form a group. The key is a field of the report's
// cursor, or `expression` when set (need-data reports use an expression).
struct Group {
    QString name;
    QString field;
    std::function<FieldValue(RunContext&)> expression;
    Band header;
    std::optional<Band> footer;
    GroupOptions options;
};

struct SubDetailOptions {
    // Print header and footer also for a master row without sub-detail rows.
    bool printIfEmpty = false;
};

// Rows of a second data set printed after each master (detail) row: from a
// cursor, or row by row through needData (true: one more row is ready).
struct SubDetail {
    QString name;
    Cursor* data = nullptr;
    std::function<bool(RunContext&)> needData;
    // Called for each master row before the sub-detail's first row is fetched
    // (narrow the cursor to the master row here).
    std::function<void(RunContext&)> onMasterRow;
    std::optional<Band> header;
    Band band;
    std::optional<Band> footer;
    SubDetailOptions options;
};

struct ReportOptions {
    PageSetup page;
    bool firstPageHeader = true;    // page header on the first page
    bool lastPageFooter = true;     // page footer on the last page
    bool summaryOnNewPage = false;  // summary starts a page of its own (unless the page has no body yet)
    bool printIfEmpty = true;       // false: a report without rows makes no page at all
};

struct ReportDefinition {
    QString name;     // component name ("qrTripSheet")
    QString caption;  // the preview's window title and the PDF's title
    ReportOptions options;

    // The report's rows: a cursor, or need-data (called once per row; true
    // means one more row is ready). Neither: a report of its fixed bands only.
    Cursor* data = nullptr;
    std::function<bool(RunContext&)> needData;

    // Report start: at the beginning of every generation, before any band.
    std::function<void(RunContext&)> onStart;

    std::optional<Band> title;
    std::optional<Band> pageHeader;
    std::optional<Band> columnHeader;
    std::vector<Group> groups;  // outer first
    std::optional<Band> detail;
    std::vector<SubDetail> subDetails;
    std::optional<Band> summary;
    std::optional<Band> pageFooter;

    // Masks of Field items; empty uses defaultFormatter().
    ValueFormatter formatter;

    int contentWidth() const { return options.page.contentWidth(); }
};

// Numbers through the program's number masks, dates through date masks
// (formatDate), and unmasked values as plainText() with the program's short
// date format.
QString defaultFormat(const FieldValue& value, const QString& mask);
ValueFormatter defaultFormatter();

}  // namespace ledgrix::report
