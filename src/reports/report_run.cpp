/*
 * Runs a report's Print body and puts the shared datasets back afterwards. runReport() hands a
 * ReportRun to the body, whose calls push undo steps onto one stack as they change filters,
 * indexes and open tables. step() leaves the body by an exception once a stop is confirmed, and
 * preview() passes a stop on to the page building. finish() then unwinds the stack. The steps hold
 * references, so the datasets must outlive the run.
 */
#include "reports/report_run.h"

#include "data/data_module.h"
#include "data/date_utils.h"
#include "data/db_tools.h"
#include "platform/db/errors.h"
#include "platform/report/preview.h"
#include "platform/report/preview_dialog.h"
#include "platform/report/report_generator.h"
#include "platform/ui/message_service.h"
#include "reports/report_form.h"
#include "reports/report_options_frame.h"

namespace ledgrix::reports {

const QString StopReportConfirmText = QStringLiteral("Stop report creation? Are you sure?");

ReportRun::ReportRun(ReportOptionsFrame* frame) : m_frame(frame) {
    if (m_frame)
        m_frame->beginRun();
}

ReportRun::~ReportRun() {
    if (!m_finished)
        finish();
}

void ReportRun::busy() {
    if (!m_busy)
        m_busy.emplace();
}

void ReportRun::idle() { m_busy.reset(); }

db::Query& ReportRun::borrow(db::Query& query) {
    // Registered before the caller opens the query, so an open that fails half-way is still
    // followed by the close.
    atEnd([&query] {
        query.close();
        query.unprepare();
    });
    return query;
}

void ReportRun::setFilter(db::Dataset& dataset, const QString& filterText) {
    // The undo goes on the stack first, so a filter call that throws is still cleaned up. A filter
    // set before the run is not brought back.
    atEnd([&dataset] { data::zynDataModule().SetDSFilter(dataset, QString(), false); });
    data::zynDataModule().SetDSFilter(dataset, filterText, true);
}

void ReportRun::setFilter(db::Dataset& dataset, const db::Filter& filter) {
    atEnd([&dataset] { data::zynDataModule().SetDSFilter(dataset, QString(), false); });
    data::zynDataModule().SetDSFilter(dataset, filter, true);
}

void ReportRun::setIndex(db::Table& table, const QString& indexName, IndexRestore restore) {
    const QString previous = restore == IndexRestore::Previous ? table.indexName() : QString();
    atEnd([&table, previous] {
        if (table.indexName().compare(previous, Qt::CaseInsensitive) != 0)
            table.setIndexName(previous);
    });
    table.setIndexName(indexName);
}

// Call this before setFilter() or setIndex(): undo runs latest first, so the bookmark is then
// tried only after the filter and the index are back.
void ReportRun::keepPosition(db::Dataset& dataset) {
    if (!dataset.active() || dataset.isEmpty())
        return;
    const db::Bookmark mark = dataset.bookmark();
    atEnd([&dataset, mark] {
        if (dataset.active() && dataset.bookmarkValid(mark))
            dataset.gotoBookmark(mark);
    });
}

void ReportRun::openTable(db::Table& table) {
    if (table.active())
        return;
    table.open();
    // Registered after the open, so a failed open leaves no step behind.
    atEnd([&table] { data::DBTools().CloseTable(table); });
}

void ReportRun::closeAtEnd(db::Dataset& dataset) {
    atEnd([&dataset] { dataset.close(); });
}

void ReportRun::atEnd(std::function<void()> undo) { m_undo.push_back(std::move(undo)); }

void ReportRun::beginItems(int count) {
    if (m_frame)
        m_frame->beginItems(count);
}

void ReportRun::step() {
    if (!m_frame) {
        ui::processEvents();
        return;
    }
    // stepItem() clears the request as it reports it, so after a No the run goes on until Stop is
    // clicked again.
    if (!m_frame->stepItem())
        return;
    if (m_filling)
        throw StopAsked();
    if (ui::confirm(StopReportConfirmText) == ui::Answer::Yes)
        throw eUserAbortException();
}

// The question comes after the catch, when the fill's locals are already destroyed. A stop at item
// 40 of 100 answered with No resets the bar, calls again() and starts over at item 1. m_filling is
// cleared on each way out; left set, it would make a later step() throw StopAsked outside any
// fill.
void ReportRun::fillAtOneMoment(const std::function<void()>& fill, const std::function<void()>& again) {
    for (;;) {
        try {
            m_filling = true;
            fill();
            m_filling = false;
            return;
        } catch (const StopAsked&) {
            m_filling = false;
        } catch (...) {
            m_filling = false;
            throw;
        }
        if (ui::confirm(StopReportConfirmText) == ui::Answer::Yes)
            throw eUserAbortException();
        if (m_frame)
            m_frame->resetProgress();
        if (again)
            again();
    }
}

int ReportRun::preview(ReportForm& form, QWidget* parent) {
    busy();
    // Page building keeps the window alive: the bar moves and Stop is heard.
    report::GenerationMonitor monitor;
    monitor.setStopConfirmation([] { return ui::confirm(StopReportConfirmText) == ui::Answer::Yes; });
    QObject::connect(&monitor, &report::GenerationMonitor::progressed, &monitor, [this, &monitor](int done, int total) {
        if (m_frame) {
            if (m_frame->stepPage(done, total))
                monitor.requestStop();
        } else if (done % 32 == 0) {
            ui::processEvents();
        }
    });
    // The preview opens on the first finished page while the others are built.
    std::unique_ptr<report::PreviewDialog> dialog;
    QObject::connect(&monitor, &report::GenerationMonitor::pagesBuilt, &monitor, [&](int) {
        // Only the first signal builds the window; later ones find it there and return.
        if (dialog)
            return;
        dialog = std::make_unique<report::PreviewDialog>(monitor.document(), parent);
        dialog->beginBuild(monitor);
        idle();
        dialog->setWindowModality(Qt::ApplicationModal);
        dialog->show();
        dialog->activateWindow();  // the keys go to the preview, its Stop among them
        ui::processEvents();
    });
    if (m_frame)
        m_frame->beginPages();
    form.setGenerationMonitor(&monitor);
    try {
        m_document = form.generate();
    } catch (...) {
        // The monitor is a local, so the form must drop its pointer on the failure path too.
        form.setGenerationMonitor(nullptr);
        throw;
    }
    form.setGenerationMonitor(nullptr);
    idle();
    if (!dialog)
        return form.showPreview(m_document, parent);
    dialog->finishBuild();
    if (!dialog->isVisible())
        return QDialog::Rejected;  // closed while its last rows were read
    return report::execPreview(*dialog);
}

QString ReportRun::finish() {
    QString firstFailure;
    if (!m_finished) {
        m_finished = true;
        while (!m_undo.empty()) {
            // Taken off the stack before it runs, so a step that throws is not tried again and the
            // loop goes on. Steps A, B, C run as C, B, A; if C and A fail, C's reason is returned.
            const std::function<void()> undo = std::move(m_undo.back());
            m_undo.pop_back();
            try {
                undo();
            } catch (const std::exception& e) {
                if (firstFailure.isEmpty())
                    firstFailure = failureReason(e);
            } catch (...) {
                if (firstFailure.isEmpty())
                    firstFailure = QStringLiteral("The report could not be tidied up.");
            }
        }
    }
    idle();
    if (m_frame)
        m_frame->endRun();
    return firstFailure;
}

QString failureReason(const std::exception& error) {
    // The types with their own message() come first; what() is the fallback and may be empty.
    if (const auto* e = dynamic_cast<const db::DbError*>(&error))
        return e->message();
    if (const auto* e = dynamic_cast<const data::eDBUtilError*>(&error))
        return e->message();
    if (const auto* e = dynamic_cast<const data::eDateUtilError*>(&error))
        return e->message();
    const QString text = QString::fromUtf8(error.what());
    return text.isEmpty() ? QStringLiteral("The report could not be created.") : text;
}

bool runReport(ReportOptionsFrame* frame, const std::function<void(ReportRun&)>& body) {
    ReportRun run(frame);
    QString failure;
    bool completed = false;
    bool stopped = false;
    // The handler for eUserAbortException must stand before the one for std::exception, its base,
    // or a confirmed stop would be shown as a failure.
    try {
        body(run);
        completed = true;
    } catch (const eUserAbortException&) {
        // The user asked for the stop and confirmed it: nothing more to say.
        stopped = true;
    } catch (const report::ReportStopped&) {
        // The same, for a stop during the report's own generation.
        stopped = true;
    } catch (const std::exception& e) {
        failure = failureReason(e);
    } catch (...) {
        failure = QStringLiteral("The report could not be created.");
    }
    const QString tidyFailure = run.finish();
    if (stopped && frame)
        frame->resetProgress();  // a stopped run leaves no bar part-way along
    // The body's own reason wins over one from the undo steps. A failed undo is shown even after a
    // confirmed stop, and makes a completed run return false.
    if (failure.isEmpty())
        failure = tidyFailure;
    if (!failure.isEmpty()) {
        ui::showError(failure);
        completed = false;
    }
    return completed;
}

}  // namespace ledgrix::reports
