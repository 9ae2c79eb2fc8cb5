#pragma once
// The page model: what one generation of a report produced, page by page, as
// positioned texts, rules and boxes. The preview, the printer and the PDF
// writer all draw it (page_painter.h), so they show the same pages, and
// printing from the preview runs no report handler again. A generation adds
// finished pages while it runs (the preview may show the first ones); a page
// once added never changes.
//
// Coordinates are points from the paper's top-left corner.

#include "platform/report/report_types.h"

#include <QString>
#include <QStringList>
#include <vector>

namespace ledgrix::report {

struct Element {
    enum class Kind { Text, Line, Box };
    Kind kind = Kind::Text;
    Rect rect;       // Line: a zero height is horizontal, a zero width vertical
    QString text;    // Text; lines broken by "\n"
    Font font;
    Align align = Align::Left;
    bool wordWrap = false;
    int penWidth = 1;
    Color color;     // ink of the text, rule or box
    QString item;    // the item's name, when it had one
    friend bool operator==(const Element&, const Element&) = default;
};

struct PlacedBand {
    BandKind kind = BandKind::Detail;
    QString name;
    int top = 0;
    int height = 0;
    std::vector<Element> elements;

    // Texts of the band's text elements, in item order.
    QStringList texts() const;
    friend bool operator==(const PlacedBand&, const PlacedBand&) = default;
};

struct Page {
    std::vector<PlacedBand> bands;
    friend bool operator==(const Page&, const Page&) = default;
};

class Document {
public:
    Document() = default;
    Document(QString name, QString caption, PageSetup setup, std::vector<Page> pages);

    const QString& name() const { return m_name; }
    const QString& caption() const { return m_caption; }
    // The caption, or the component name when there is none (print jobs, PDF title).
    QString docName() const { return m_caption.isEmpty() ? m_name : m_caption; }
    const PageSetup& setup() const { return m_setup; }
    int pageCount() const { return static_cast<int>(m_pages.size()); }
    const Page& page(int index) const { return m_pages.at(static_cast<std::size_t>(index)); }
    const std::vector<Page>& pages() const { return m_pages; }

    // One line per printed band: "<page> <Kind> <name> @<top>: <text> | <text>"
    // (no name part when the band has none, no ": ..." when it has no text),
    // e.g. "2 PageHeader pageHeader @36: ACME Trucking | Trip Sheet (cont.)".
    QStringList outline() const;
    // outline() limited to one band kind.
    QStringList outline(BandKind kind) const;
    // Every element with its geometry and font, page by page.
    QString dump() const;
    friend bool operator==(const Document&, const Document&) = default;

private:
    friend class Generation;
    void appendPage(Page page) { m_pages.push_back(std::move(page)); }

    QString m_name;
    QString m_caption;
    PageSetup m_setup;
    std::vector<Page> m_pages;
};

}  // namespace ledgrix::report
