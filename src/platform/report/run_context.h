#pragma once
// What handlers see while a report generates.
//
// RunContext is one generation: it is created when generation starts and gone
// when the page model is complete, so per-run values (running totals, the key a
// page header showed last) kept in state<T>() start fresh at every generation.
// BandPrint is one band's turn: its before-print handler may suppress the band
// or change its items for this turn only; the definition stays untouched.

#include "platform/report/cursor.h"
#include "platform/report/report_definition.h"
#include "platform/report/report_types.h"

#include <QDateTime>
#include <QString>
#include <memory>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace ledgrix::report {

class RunContext {
public:
    RunContext(const ReportDefinition& report, QDateTime printedAt);
    RunContext(const RunContext&) = delete;
    RunContext& operator=(const RunContext&) = delete;

    const ReportDefinition& report() const { return m_report; }
    // The report's cursor; null for a need-data report.
    Cursor* cursor() const { return m_report.data; }
    // The report's data is exhausted (also true for a report without data).
    bool atEnd() const { return m_atEnd; }
    // 1-based number of the page being filled.
    int pageNumber() const { return m_pageNumber; }
    // Detail rows fetched so far.
    int rowNumber() const { return m_rowNumber; }
    // The moment this generation started: every page prints the same date and time.
    const QDateTime& printedAt() const { return m_printedAt; }

    // Per-run state of the report: a T made by its default constructor on first
    // use in this generation.
    template <class T>
    T& state() {
        auto& slot = m_states[std::type_index(typeid(T))];
        if (!slot)
            slot = std::shared_ptr<void>(new T(), [](void* p) { delete static_cast<T*>(p); });
        return *static_cast<T*>(slot.get());
    }

    // The field's value through the report's formatter.
    QString format(const FieldValue& value, const QString& mask = {}) const;

private:
    friend class Generation;
    const ReportDefinition& m_report;
    QDateTime m_printedAt;
    bool m_atEnd = true;
    int m_pageNumber = 0;
    int m_rowNumber = 0;
    std::unordered_map<std::type_index, std::shared_ptr<void>> m_states;
};

class BandPrint {
public:
    BandPrint(RunContext& run, const Band& band, BandKind kind, Cursor* cursor);

    RunContext& run() { return m_run; }
    const Band& band() const { return m_band; }
    BandKind kind() const { return m_kind; }
    int pageNumber() const { return m_run.pageNumber(); }
    // The band's data: the sub-detail's cursor for sub-detail bands, the report's
    // cursor otherwise (null for a need-data report).
    Cursor* cursor() const { return m_cursor; }
    // Value and plain text of a field of the band's cursor (blank without one).
    FieldValue value(const QString& field) const;
    QString text(const QString& field) const;

    // Before-print only: this band does not print this turn (its children still
    // may, by their printWhenParentSuppressed).
    void suppress() { m_suppressed = true; }
    bool suppressed() const { return m_suppressed; }
    // After-print: whether the band printed.
    bool printed() const { return m_printed; }
    // A group header printed again at the top of a continuation page.
    bool isReprint() const { return m_reprint; }

    // This turn's copy of an item (std::out_of_range for an unknown name).
    Item& item(const QString& name);
    void setText(const QString& itemName, const QString& text);  // the item prints this text
    void setVisible(const QString& itemName, bool visible);
    void setHeight(int height) { m_height = height; }
    int height() const { return m_height; }

    const std::vector<Item>& items() const;

private:
    friend class Generation;
    RunContext& m_run;
    const Band& m_band;
    BandKind m_kind;
    Cursor* m_cursor;
    std::vector<Item> m_items;  // copied from the band on the first change
    bool m_copied = false;
    bool m_suppressed = false;
    bool m_printed = false;
    bool m_reprint = false;
    int m_height;
};

}  // namespace ledgrix::report
