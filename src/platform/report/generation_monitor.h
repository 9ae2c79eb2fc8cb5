#pragma once
// Progress of a long generation, and the way to stop it. The engine reports
// every fetched row through progressed() and, right after, looks at the stop
// flag; a slot connected to progressed() may let the event queue run, where a
// stop button's click reaches requestStop().
//
// Kept free of the value types' headers: moc reads this file.

#include <QObject>
#include <functional>

namespace ledgrix::report {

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

public Q_SLOTS:
    void requestStop();

Q_SIGNALS:
    // `total` is -1 when the data does not know its row count.
    void progressed(int done, int total);

private:
    std::function<bool()> m_confirm;
    bool m_stopRequested = false;
};

}  // namespace ledgrix::report
