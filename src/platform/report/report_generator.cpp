/*
 * Turns a report definition into pages in one pass over its rows. run() fetches a row, compares
 * its group keys with the previous row's and sends headers, details and footers through printBand,
 * which lays out a band, breaks the page if needed and places it at m_y. Finished pages move from
 * m_page into the shared document, which a monitor may already be showing. A row must be fetched
 * before its keys are read, and a page's footer must be placed before the page is committed.
 */
#include "platform/report/report_generator.h"

#include "platform/report/run_context.h"

#include <algorithm>

namespace ledgrix::report {

// One generation. Page frame bands (title, page header, column header, page
// footer) never move to another page; body bands do when they do not fit
// above the page footer, unless the page holds no body band yet (a band
// taller than a page then overruns instead of looping).
class Generation {
public:
    Generation(const ReportDefinition& report, const GenerateOptions& options)
        : m_def(report),
          m_options(options),
          m_ctx(report, options.printedAt.isValid() ? options.printedAt
                                                    : QDateTime::currentDateTime()),
          m_document(std::make_shared<Document>(report.name, report.caption, report.options.page,
                                                std::vector<Page>{})),
          m_groupOpen(report.groups.size(), false) {
        // Reserved on every page, even a last page that prints no footer. It counts design
        // heights, children included, because the body must know its limit before the footer is
        // laid out.
        if (m_def.pageFooter)
            m_footerReserve = designHeight(*m_def.pageFooter);
    }

    std::shared_ptr<const Document> run();

private:
    // Frame bands stay on the current page. Body bands may break it and mark it as having a body.
    // Reprint is a group header repeated on a continuation page: it does not itself count as body.
    enum class Mode { Frame, Body, Reprint };

    static int designHeight(const Band& band) {
        int h = band.height;
        for (const Band& child : band.children)
            h += designHeight(child);
        return h;
    }

    bool fetchFirst();
    bool fetchNext();
    // Moves the data cursor (or asks needData for the next row) and counts the row.
    bool fetch(void (Cursor::*move)());
    std::vector<FieldValue> groupKeys();

    void startPage(bool first);
    void finishPage(bool last);
    void commitPage(bool last);
    void breakPage();
    // Lowest y a body band may reach, and the top of the page footer. Portrait with a bottom
    // margin of 36 and a 20 point footer gives 792 - 36 - 20 = 736.
    int bodyLimit() const {
        const PageSetup& page = m_def.options.page;
        return page.paperHeight() - page.margins.bottom - m_footerReserve;
    }

    void printGroupHeader(std::size_t level);
    void printGroupFooters(std::size_t fromLevel);
    void printDetailRow();
    void printSubDetail(const SubDetail& sub);
    bool subFetch(const SubDetail& sub, bool first);

    bool printBand(const Band& band, BandKind kind, Cursor* cursor, Mode mode);
    PlacedBand layout(BandPrint& print);
    QString resolveText(const Item& item, BandPrint& print) const;

    const ReportDefinition& m_def;
    const GenerateOptions& m_options;
    RunContext m_ctx;
    std::shared_ptr<Document> m_document;  // the finished pages
    Page m_page;                           // the page being filled
    std::vector<bool> m_groupOpen;  // header printed, footer not yet
    int m_footerReserve = 0;
    int m_y = 0;                    // next free position on the current page
    bool m_pageHasBody = false;
};

std::shared_ptr<const Document> Generation::run() {
    if (m_def.data && m_def.needData)
        throw std::invalid_argument("A report takes its rows from a cursor or from need-data, not both");

    // Runs before the first fetch and the row count, so changes it makes to the data are in place
    // for both.
    if (m_def.onStart)
        m_def.onStart(m_ctx);
    bool have = fetchFirst();
    if (have || m_def.options.printIfEmpty) {
        const std::size_t groupCount = m_def.groups.size();
        // -1 tells the monitor that the number of rows is not known, as with need-data.
        const int total = m_def.data ? m_def.data->rowCount() : -1;
        // The first row is already fetched here, so the title and page headers can show its
        // fields.
        startPage(true);
        std::vector<FieldValue> keys;
        if (have)
            keys = groupKeys();
        std::size_t changed = 0;  // headers print from this level down
        while (have) {
            if (m_options.monitor && m_options.monitor->step(m_ctx.m_rowNumber, total))
                throw ReportStopped();
            for (std::size_t level = changed; level < groupCount; ++level)
                printGroupHeader(level);
            printDetailRow();
            have = fetchNext();
            if (!have) {
                printGroupFooters(0);
                break;
            }
            std::vector<FieldValue> nextKeys = groupKeys();
            // Finds the outermost group whose key differs; the groups inside it end too, even if
            // their own keys are equal. From keys (A, 1) to (A, 2) changed is 1 and only the inner
            // group ends; to (B, 2) it is 0 and both end. groupCount means no change.
            changed = groupCount;
            for (std::size_t level = 0; level < groupCount; ++level) {
                if (!(nextKeys[level] == keys[level])) {
                    changed = level;
                    break;
                }
            }
            if (changed < groupCount) {
                // Footers see the finished group's last row.
                if (m_def.data)
                    m_def.data->prior();
                // The cursor is moved directly around this call, not through fetch, so the row is
                // not counted twice. Need-data cannot step back: its footers run after the handler
                // has already prepared the next row, so totals of the finished group must be kept
                // apart from that row.
                printGroupFooters(changed);
                if (m_def.data)
                    m_def.data->next();
            }
            keys = std::move(nextKeys);
        }
        if (m_def.summary) {
            if (m_def.options.summaryOnNewPage && m_pageHasBody)
                breakPage();
            printBand(*m_def.summary, BandKind::Summary, m_def.data, Mode::Body);
        }
        finishPage(true);
        // A row count known only as an estimate at the start: the progress ends at the rows read.
        if (m_options.monitor && total >= 0 && m_ctx.m_rowNumber != total)
            Q_EMIT m_options.monitor->progressed(m_ctx.m_rowNumber, m_ctx.m_rowNumber);
    }
    return m_document;
}

bool Generation::fetchFirst() { return fetch(&Cursor::first); }

bool Generation::fetchNext() { return fetch(&Cursor::next); }

// A report with neither cursor nor need-data gets false at once, so it prints its fixed bands as a
// report without rows.
bool Generation::fetch(void (Cursor::*move)()) {
    bool have = false;
    if (m_def.data) {
        (m_def.data->*move)();
        have = !m_def.data->eof();
    } else if (m_def.needData) {
        have = m_def.needData(m_ctx);
    }
    m_ctx.m_atEnd = !have;
    if (have)
        ++m_ctx.m_rowNumber;
    return have;
}

// One key per group, in the order of m_def.groups, since run() compares by index. An expression
// wins over the field. A group with neither gets a blank key, which equals the next blank one, so
// it stays open over the whole report.
std::vector<FieldValue> Generation::groupKeys() {
    std::vector<FieldValue> keys;
    keys.reserve(m_def.groups.size());
    for (const Group& group : m_def.groups) {
        if (group.expression)
            keys.push_back(group.expression(m_ctx));
        else if (m_def.data && !group.field.isEmpty())
            keys.push_back(m_def.data->value(group.field));
        else
            keys.emplace_back();
    }
    return keys;
}

void Generation::startPage(bool first) {
    m_page = Page{};
    // Counted before any band prints, so the headers already see the new page's number.
    ++m_ctx.m_pageNumber;
    m_y = m_def.options.page.margins.top;
    m_pageHasBody = false;
    if (first && m_def.title)
        printBand(*m_def.title, BandKind::Title, m_def.data, Mode::Frame);
    if (m_def.pageHeader && (!first || m_def.options.firstPageHeader))
        printBand(*m_def.pageHeader, BandKind::PageHeader, m_def.data, Mode::Frame);
    if (m_def.columnHeader)
        printBand(*m_def.columnHeader, BandKind::ColumnHeader, m_def.data, Mode::Frame);
    // Only groups still open are repeated, outer first, after the page's own headers and above the
    // band that caused the break.
    if (!first) {
        for (std::size_t level = 0; level < m_def.groups.size(); ++level) {
            const Group& group = m_def.groups[level];
            if (m_groupOpen[level] && group.options.repeatOnNewPage)
                printBand(group.header, BandKind::GroupHeader, m_def.data, Mode::Reprint);
        }
    }
}

void Generation::finishPage(bool last) {
    if (m_def.pageFooter && (!last || m_def.options.lastPageFooter)) {
        // Puts the footer at the same height however full the page is.
        m_y = bodyLimit();
        printBand(*m_def.pageFooter, BandKind::PageFooter, m_def.data, Mode::Frame);
    }
    commitPage(last);
}

void Generation::commitPage(bool last) {
    m_document->appendPage(std::move(m_page));
    // A moved-from page has no dependable content, so it is replaced by an empty one.
    m_page = Page{};
    // The last page is not announced here; the caller gets it with the returned document.
    if (!last && m_options.monitor)
        m_options.monitor->pageFinished(m_document);
}

void Generation::breakPage() {
    finishPage(false);
    startPage(false);
}

void Generation::printGroupHeader(std::size_t level) {
    const Group& group = m_def.groups[level];
    if (group.options.newPage && m_pageHasBody)
        breakPage();
    printBand(group.header, BandKind::GroupHeader, m_def.data, Mode::Body);
    // Set only after the header has printed: a break caused by the header itself would otherwise
    // repeat it and then print it again.
    m_groupOpen[level] = true;
}

void Generation::printGroupFooters(std::size_t fromLevel) {
    // Tests before it decrements, so the unsigned level can reach 0 and stop. With three groups
    // and fromLevel 1 it visits 2, then 1.
    for (std::size_t level = m_def.groups.size(); level-- > fromLevel;) {
        // Closed before its footer prints: a page break inside the footers does
        // not repeat the header of the group being finished.
        m_groupOpen[level] = false;
        if (m_def.groups[level].footer)
            printBand(*m_def.groups[level].footer, BandKind::GroupFooter, m_def.data, Mode::Body);
    }
}

void Generation::printDetailRow() {
    if (m_def.detail)
        printBand(*m_def.detail, BandKind::Detail, m_def.data, Mode::Body);
    for (const SubDetail& sub : m_def.subDetails)
        printSubDetail(sub);
}

// A cursor wins over needData. needData is not told whether this is the first call for a master
// row, so onMasterRow is the place to reset its position.
bool Generation::subFetch(const SubDetail& sub, bool first) {
    if (sub.data) {
        first ? sub.data->first() : sub.data->next();
        return !sub.data->eof();
    }
    return sub.needData ? sub.needData(m_ctx) : false;
}

void Generation::printSubDetail(const SubDetail& sub) {
    if (sub.onMasterRow)
        sub.onMasterRow(m_ctx);
    // Fetched before the header, so the header can read the first sub-row and an empty set can be
    // skipped as a whole.
    bool have = subFetch(sub, true);
    if (!have && !sub.options.printIfEmpty)
        return;
    if (sub.header)
        printBand(*sub.header, BandKind::SubDetailHeader, sub.data, Mode::Body);
    while (have) {
        printBand(sub.band, BandKind::SubDetail, sub.data, Mode::Body);
        have = subFetch(sub, false);
    }
    if (sub.footer)
        printBand(*sub.footer, BandKind::SubDetailFooter, sub.data, Mode::Body);
}

// Runs one band's turn: before-print, layout, page break if needed, placing, after-print, then the
// children. After-print and children have their turn even when the band is suppressed.
bool Generation::printBand(const Band& band, BandKind kind, Cursor* cursor, Mode mode) {
    BandPrint print(m_ctx, band, kind, cursor);
    print.m_reprint = mode == Mode::Reprint;
    if (band.beforePrint)
        band.beforePrint(print);
    if (!print.suppressed()) {
        PlacedBand placed = layout(print);
        // The band is measured first and stays in a local, so the frame bands printed by breakPage
        // do not disturb it. Its handlers and compute functions are not run again for the new
        // page. With a limit of 736 and m_y at 720, a height of 16 still fits and 17 moves on.
        if (mode != Mode::Frame && m_pageHasBody && m_y + placed.height > bodyLimit())
            breakPage();
        const Margins& margins = m_def.options.page.margins;
        // Read after the possible break, which sets m_y to below the new page's headers.
        placed.top = m_y;
        for (Element& element : placed.elements) {
            element.rect.x += margins.left;
            element.rect.y += m_y;
        }
        m_y += placed.height;
        if (mode == Mode::Body)
            m_pageHasBody = true;
        m_page.bands.push_back(std::move(placed));
        print.m_printed = true;
    }
    if (band.afterPrint)
        band.afterPrint(print);
    for (const Band& child : band.children) {
        // Each child gets its own fit check in Body mode, so a page break can fall between a band
        // and its child.
        if (print.printed() || child.printWhenParentSuppressed)
            printBand(child, BandKind::Child, cursor, mode == Mode::Reprint ? Mode::Body : mode);
    }
    return print.printed();
}

// Element positions stay relative to the band here; printBand shifts them onto the paper once the
// page is settled.
PlacedBand Generation::layout(BandPrint& print) {
    PlacedBand placed;
    placed.kind = print.kind();
    placed.name = print.band().name;
    int height = print.height();
    for (const Item& item : print.items()) {
        if (!item.visible)
            continue;
        Element element;
        element.item = item.name;
        element.penWidth = item.penWidth;
        element.color = item.color;
        element.rect = item.rect;
        switch (item.kind) {
        case ItemKind::Text:
        case ItemKind::Field:
        case ItemKind::Computed: {
            QString text = resolveText(item, print);
            // Pairs go first; replacing single "\r" before them would turn each "\r\n" into two
            // line breaks.
            text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
            text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
            if (item.autoStretch) {
                // Counts line breaks only, not lines made by word wrap. Four lines at size 10 need
                // 48 points: at y 2 the item ends at 50, and a 30 point band grows to 50.
                const int lines = static_cast<int>(text.count(QLatin1Char('\n'))) + 1;
                element.rect.height = std::max(element.rect.height, lines * item.font.lineHeight());
                height = std::max(height, element.rect.bottom());
            }
            // Comes after the stretching, so an empty stretching item still holds the room of one
            // line though it yields no element.
            if (text.isEmpty())
                continue;
            element.kind = Element::Kind::Text;
            element.text = std::move(text);
            element.font = item.font;
            element.align = item.align;
            element.wordWrap = item.wordWrap;
            break;
        }
        case ItemKind::HLine:
            element.kind = Element::Kind::Line;
            element.rect.height = 0;
            break;
        case ItemKind::VLine:
            element.kind = Element::Kind::Line;
            element.rect.width = 0;
            break;
        case ItemKind::Box:
            element.kind = Element::Kind::Box;
            break;
        }
        placed.elements.push_back(std::move(element));
    }
    placed.height = height;
    return placed;
}

QString Generation::resolveText(const Item& item, BandPrint& print) const {
    switch (item.kind) {
    case ItemKind::Text:
        return item.text;
    case ItemKind::Computed:
        return item.compute ? item.compute(print) : QString();
    case ItemKind::Field: {
        // The item's own source comes before the band's cursor. With neither, as in a need-data
        // report, the field is blank.
        const Cursor* cursor = item.source ? item.source : print.cursor();
        if (!cursor)
            return QString();
        return m_ctx.format(cursor->value(item.field), item.mask);
    }
    default:
        return QString();
    }
}

std::shared_ptr<const Document> generateReport(const ReportDefinition& report,
                                               const GenerateOptions& options) {
    // A new Generation for each call keeps page, group and row state from leaking between runs. It
    // refers to report and options without copying, which holds because it ends with this call.
    Generation generation(report, options);
    return generation.run();
}

}  // namespace ledgrix::report
