#pragma once
// One run of a report's Print: what it changed on shared objects, put back at
// its end; the hourglass; the progress of a long run and its stop.
//
// The data module's datasets and queries are borrowed for the run: each change
// a run makes (a query opened, a filter set, an index switched, a row moved, a
// table opened) is registered here and undone when the run ends, latest first,
// whether the run finished, failed or was stopped. An undo that fails does not
// keep the others from running; its reason is reported like any failure.
//
// runReport() is the pipeline every Print uses: a stop the user confirmed ends
// the run silently; every other failure shows one error box with its reason;
// afterwards the dialog is idle again (Print and Close enabled, normal cursor).

#include "platform/db/dataset.h"
#include "platform/report/document.h"
#include "platform/ui/app_services.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace ledgrix::reports {

class ReportForm;
class ReportOptionsFrame;

// A long run the user stopped and confirmed stopping.
class eUserAbortException : public std::runtime_error {
public:
    eUserAbortException() : std::runtime_error("Report creation stopped") {}
    static QString message() { return QStringLiteral("Report creation stopped"); }
};

extern const QString StopReportConfirmText;  // "Stop report creation? Are you sure?"

enum class IndexRestore {
    Previous,  // the index the table had when the run switched it
    Primary,   // the primary index
};

class ReportRun {
public:
    // `frame` may be null: a run started outside an options dialog (the trip
    // entry's trip sheet) has no buttons, progress or stop.
    explicit ReportRun(ReportOptionsFrame* frame = nullptr);
    ~ReportRun();  // finishes when finish() was not called; never throws
    ReportRun(const ReportRun&) = delete;
    ReportRun& operator=(const ReportRun&) = delete;

    ReportOptionsFrame* frame() const { return m_frame; }

    // ---- cursor
    void busy();  // hourglass until idle() or the end of the run
    void idle();

    // ---- shared objects; each change is undone at the end, latest first
    // The query is closed and unprepared at the end (its SQL text is left).
    db::Query& borrow(db::Query& query);
    // Sets the filter and turns it on; at the end the filter is removed.
    void setFilter(db::Dataset& dataset, const QString& filterText);
    void setFilter(db::Dataset& dataset, const db::Filter& filter);
    // Switches the table's index; at the end it gets back the previous one or the primary.
    void setIndex(db::Table& table, const QString& indexName, IndexRestore restore = IndexRestore::Previous);
    // The dataset's current row is put back at the end (when it still exists).
    void keepPosition(db::Dataset& dataset);
    // Opens the table when it is closed; closes it at the end only in that case.
    void openTable(db::Table& table);
    // Closes the dataset at the end (the work table of the run).
    void closeAtEnd(db::Dataset& dataset);
    // Any other undo step.
    void atEnd(std::function<void()> undo);

    // ---- long runs (need a frame with a progress bar and a stop button)
    // Clears the stop request, enables the stop button, disables Print and
    // Close, and sets the progress bar to 0 of `count`.
    void beginItems(int count);
    // One item: steps the progress bar, lets pending input run, and on a stop
    // request asks "Stop report creation? Are you sure?"; Yes throws
    // eUserAbortException, No lets the run go on. Inside fillAtOneMoment() it
    // ends the fill first (throws StopAsked), so that no read is open while
    // the box is up.
    void step();

    // A stop the clerk asked for during a fill: ends the fill, its read with
    // it, before the question. It passes every handler of the fill (it is no
    // std::exception); a fill that keeps its rows on a stop keeps them here.
    class StopAsked {};

    // Runs `fill`, which reads the data set at one moment and holds that read
    // for as long as it runs. A stop asked for meanwhile ends it at its next
    // step(); only then, its read over, comes the question: with a rollback
    // journal an open read keeps every other program from saving for as long
    // as the box is up. Yes throws eUserAbortException; No runs `again` (which
    // drops what the ended pass kept) and the fill once more from its start,
    // so that its figures still come from one moment.
    void fillAtOneMoment(const std::function<void()>& fill, const std::function<void()>& again = {});

    // ---- preview
    // Generates the form's page model (hourglass meanwhile), restores the
    // normal cursor and shows the modal preview. The document is kept.
    int preview(ReportForm& form, QWidget* parent = nullptr);
    std::shared_ptr<const report::Document> document() const { return m_document; }

    // Runs the undo steps (once), ends the long-run state and the hourglass,
    // and enables Print again. Returns the reason of the first undo that
    // failed, or "".
    QString finish();

private:
    ReportOptionsFrame* m_frame;
    std::vector<std::function<void()>> m_undo;
    std::optional<ui::BusyCursor> m_busy;
    std::shared_ptr<const report::Document> m_document;
    bool m_finished = false;
    bool m_filling = false;  // inside fillAtOneMoment()
};

// The text an error box shows for a failure: the storage engine's or the
// helper's own message, else the exception's text.
QString failureReason(const std::exception& error);

// Runs one Print: `body` inside a ReportRun. A confirmed stop ends silently;
// any other exception shows an error box with its reason (after the tidy-up).
// True when the body ran to its end.
bool runReport(ReportOptionsFrame* frame, const std::function<void(ReportRun&)>& body);

}  // namespace ledgrix::reports
