#include "platform/report/run_context.h"

#include <stdexcept>

namespace ledgrix::report {

RunContext::RunContext(const ReportDefinition& report, QDateTime printedAt)
    : m_report(report), m_printedAt(std::move(printedAt)) {}

QString RunContext::format(const FieldValue& value, const QString& mask) const {
    return m_report.formatter ? m_report.formatter(value, mask) : defaultFormat(value, mask);
}

BandPrint::BandPrint(RunContext& run, const Band& band, BandKind kind, Cursor* cursor)
    : m_run(run), m_band(band), m_kind(kind), m_cursor(cursor), m_height(band.height) {}

FieldValue BandPrint::value(const QString& field) const {
    return m_cursor ? m_cursor->value(field) : FieldValue{};
}

QString BandPrint::text(const QString& field) const { return plainText(value(field)); }

const std::vector<Item>& BandPrint::items() const { return m_copied ? m_items : m_band.items; }

Item& BandPrint::item(const QString& name) {
    if (!m_copied) {
        m_items = m_band.items;
        m_copied = true;
    }
    for (Item& item : m_items) {
        if (item.name == name)
            return item;
    }
    throw std::out_of_range("Band " + m_band.name.toStdString() + " has no item " + name.toStdString());
}

void BandPrint::setText(const QString& itemName, const QString& text) {
    Item& target = item(itemName);
    target.kind = ItemKind::Text;
    target.text = text;
    target.compute = nullptr;
}

void BandPrint::setVisible(const QString& itemName, bool visible) { item(itemName).visible = visible; }

}  // namespace ledgrix::report
