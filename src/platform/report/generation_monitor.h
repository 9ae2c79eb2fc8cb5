#pragma once
// Progress of a long generation, and the way to stop it. The engine reports
// every fetched row through progressed() and, right after, looks at the stop
// flag; a slot connected to progressed() may let the event queue run, where a
// stop button's click reaches requestStop(). Each finished page but the last
// is announced through pagesBuilt(), so a preview can open on the first pages
// while the others are built.
//
// Kept free of the value types' headers: moc reads this file.

#include <QObject>
#include <functional>
#include <memory>

namespace ledgrix::report {

class Document;

class GenerationMonitor final : public QObject {
    Q_OBJECT
public:
    explicit GenerationMonitor(QObject* parent = nullptr);
    ~GenerationMonitor() override;

    // Asked once per stop request; true ends the generation with ReportStopped,
    // false lets it go on with the next row. Default: stop without asking.
    void setStopConfirmation(std::function<bool()> confirm);
    bool stopRequested() const { return m_stopRequested; }

    // Engine side: reports a row and returns true when the run is to stop
    // (a pending request, confirmed). Clears the request either way.
    bool step(int done, int total);
    // Engine side: `document` has one more finished page (and more to come).
    void pageFinished(std::shared_ptr<const Document> document);

    // The document being built, from its first finished page on (null before).
    const std::shared_ptr<const Document>& document() const { return m_document; }

public Q_SLOTS:
    void requestStop();
    // Ends the generation at the next row without asking (its preview was closed).
    void abort();

Q_SIGNALS:
    // `total` is -1 when the data does not know its row count.
    void progressed(int done, int total);
    // document() now holds `pages` finished pages.
    void pagesBuilt(int pages);

private:
    std::function<bool()> m_confirm;
    std::shared_ptr<const Document> m_document;
    bool m_stopRequested = false;
    bool m_aborted = false;
};

}  // namespace ledgrix::report
