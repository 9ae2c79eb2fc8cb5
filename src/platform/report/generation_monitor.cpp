/*
 * Passes a generation's progress on as signals and keeps the stop flags, which step() reads after
 * its signal so that a slot can still stop the run at the same row.
 */
#include "platform/report/generation_monitor.h"

#include "platform/report/document.h"

namespace ledgrix::report {

GenerationMonitor::GenerationMonitor(QObject* parent) : QObject(parent) {}
GenerationMonitor::~GenerationMonitor() = default;

void GenerationMonitor::setStopConfirmation(std::function<bool()> confirm) {
    m_confirm = std::move(confirm);
}

void GenerationMonitor::requestStop() { m_stopRequested = true; }

void GenerationMonitor::abort() { m_aborted = true; }

void GenerationMonitor::pageFinished(std::shared_ptr<const Document> document) {
    // Stored before the signal goes out, so a slot that calls document() already gets this one.
    m_document = std::move(document);
    Q_EMIT pagesBuilt(m_document->pageCount());
}

bool GenerationMonitor::step(int done, int total) {
    Q_EMIT progressed(done, total);
    if (m_aborted)
        return true;
    if (!m_stopRequested)
        return false;
    // Cleared before the question is put, so a request made while it is being answered is kept for
    // the next row.
    m_stopRequested = false;
    return m_confirm ? m_confirm() : true;
}

}  // namespace ledgrix::report
