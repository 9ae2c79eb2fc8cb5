#pragma once
// What the route editor does apart from its widgets: the Add / Edit / Del /
// Save steps of routes and of their segments, the page-change rules, the
// next segment number, the segment checks and a route's mile totals.
//
// Works on the data module's RouteTable and RouteSegmentTable. The segment
// number box of the dialog is mirrored here (`segNumberText`); the dialog
// shows it through `onSegNumberShown`. Boxes go through the message service.

#include "data/guarded_save.h"
#include "data/utility_proc.h"
#include "platform/core/fixed.h"
#include "platform/db/dataset.h"
#include "platform/db/loaded_rows.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace ledgrix::entry {

// The four mile columns summed over a route's stored segments.
struct RouteTotals {
    int segments = 0;
    ledgrix::Fixed taxableLoaded;
    ledgrix::Fixed taxableEmpty;
    ledgrix::Fixed nonTaxableLoaded;
    ledgrix::Fixed nonTaxableEmpty;

    ledgrix::Fixed taxable() const { return taxableLoaded + taxableEmpty; }
    ledgrix::Fixed nonTaxable() const { return nonTaxableLoaded + nonTaxableEmpty; }
    ledgrix::Fixed total() const { return taxable() + nonTaxable(); }
};

// A segment as its Save checks it.
struct SegmentEntry {
    QString stateId;
    ledgrix::Fixed taxableLoaded;
    ledgrix::Fixed taxableEmpty;
    ledgrix::Fixed nonTaxableLoaded;
    ledgrix::Fixed nonTaxableEmpty;
    std::int64_t segment = 0;
};

class RouteEditor {
public:
    explicit RouteEditor(const data::GlobalPreferences* preferences);
    RouteEditor(const RouteEditor&) = delete;
    RouteEditor& operator=(const RouteEditor&) = delete;

    db::Table& routes() const;
    db::Table& segments() const;
    bool autoInsert() const { return m_preferences && m_preferences->DataEntryAutoInsert; }

    // The number after the highest one: rounded down to a multiple of 10,
    // plus 10 (0 -> 10, 25 -> 30, 35 -> 40).
    static std::int64_t nextSegmentNumber(std::int64_t highest);
    // A segment may be stored with a two-letter jurisdiction, miles in at
    // least one column (their sum above zero) and a number above zero.
    static bool segmentAcceptable(const SegmentEntry& entry);
    static QString segmentRefusedMessage();
    // The segment number box read as a whole number; nullopt when it is none.
    static std::optional<std::int64_t> parseSegmentNumber(const QString& text);

    // Highest stored segment number of `routeKey`; 0 without segments.
    static std::int64_t highestSegment(const QString& routeKey);
    // Whether `routeKey` has a stored segment numbered `segment`.
    static bool segmentStored(const QString& routeKey, std::int64_t segment);
    // Totals of the stored segments of `routeKey`.
    static RouteTotals totalsOf(const QString& routeKey);
    // Totals of the current route (none while no route is stored).
    RouteTotals currentTotals() const;
    QString currentRouteKey() const;
    // The route whose segments the segment page shows: the route current
    // when the page was entered, even once the route list moved from it
    // (another user deleted it); "" off the segment page.
    const QString& segmentRouteKey() const { return m_segmentRoute; }

    // The RouteKey when the route's edit began; empty otherwise.
    const QString& originalRouteKey() const { return m_originalRouteKey; }
    // The route edit begins: its segments as stored now are what a rename
    // carries the new key to, unless another program changed them meanwhile.
    void setOriginalRouteKey(const QString& key);
    // The segment number box.
    const QString& segNumberText() const { return m_segNumberText; }
    void setSegNumberText(const QString& text) { m_segNumberText = text; }
    // Shows a number in the box (and mirrors it here).
    void showSegNumber(const QString& text);

    bool routeEditing() const;
    bool routeModified() const { return routeEditing() && routes().modified(); }
    bool segmentEditing() const;
    bool segmentInserting() const;
    // Whether the segment being entered holds anything the clerk typed.
    bool segmentTyped() const;
    bool onSegmentPage() const { return m_segmentPage; }

    // The dialog is shown: route page, no segment filter.
    void show();
    // The dialog is opened: with auto insert a route is started.
    void activate();

    void addRoute();
    void editRoute();
    void delRoute();
    // True when the route was stored (and a rename carried to its segments).
    bool saveRoute();

    // Leaving the route page: refused (with its error) while the route holds
    // a change; otherwise a pending route entry is cancelled.
    bool leaveRoutePage();
    void enterSegmentPage();
    void enterRoutePage();

    bool addSegment();
    void editSegment();
    void delSegment();
    // Stores the segment being entered; a new segment stored starts the next
    // one when `startNext`.
    bool saveSegment(bool startNext = true);
    // "&Close" of the segment page: a segment typed and not saved is stored
    // as Save stores it, one with nothing typed is dropped, and the segments
    // are no longer narrowed to the route. False, on the segment page still,
    // when Save refused the segment (it stays as typed, to be mended).
    bool closeSegmentPage();

    // Ctrl+X: "Cancel entry"; Yes cancels the pending route and segment.
    void cancelEntries();
    // The search box: a RouteKey on the route page, a segment number of the
    // current route on the segment page.
    void search(const QString& text);

    std::function<void()> focusRouteKey;
    std::function<void()> focusSegmentState;
    // After a refusal: the focus in the control of the segment field named
    // ("TaxableMilesLoaded"; "RouteSegment" for the segment number box).
    std::function<void(const QString& field)> focusSegmentField;
    std::function<void(const QString&)> onSegNumberShown;
    // Stored segments changed (the dialog shows the totals again).
    std::function<void()> onSegmentsChanged;

    // Saves and deletes go through guarded saves; the dialog gives them the
    // words of its route page and of its segment page (data::formWords).
    void setConflictWords(data::FieldWords routeWords, data::FieldWords segmentWords) {
        m_routeSave = data::GuardedSave(std::move(routeWords));
        m_segmentSave = data::GuardedSave(std::move(segmentWords));
    }

private:
    void focusOn(const QString& field) const;
    void filterSegments();
    void unfilterSegments();
    void call(const std::function<void()>& f) const {
        if (f)
            f();
    }
    SegmentEntry segmentEntry(std::int64_t number) const;

    const data::GlobalPreferences* m_preferences;
    QString m_originalRouteKey;
    std::unique_ptr<db::LoadedRows> m_storedSegments;  // of m_originalRouteKey
    QString m_segNumberText;
    // The number Add proposed for the new segment; 0 when none. Kept by Save
    // unless another program stored a segment under it meanwhile.
    std::int64_t m_proposedSegment = 0;
    bool m_segmentPage = false;
    QString m_segmentRoute;
    data::GuardedSave m_routeSave;
    data::GuardedSave m_segmentSave;
};

}  // namespace ledgrix::entry
