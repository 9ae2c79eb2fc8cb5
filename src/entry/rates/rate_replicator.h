#pragma once
// Replication of rates into a new pending set: the latest rate of every (or
// every chosen) jurisdiction, with its agency's weight-distance and surcharge
// settings, under a new rate-set number; or, when there are no rates yet, one
// zero-rate row per agency. The pending rows get no dates (the pending-set
// dialog dates them). Each run is one transaction: a refused row rolls the
// run back and says why, so no half-replicated set is left pending.

#include "platform/db/database.h"
#include "platform/db/loaded_rows.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace ledgrix::entry {

class RateReplicator {
public:
    static const QString& noSelectionText();
    static const QString& fromAgenciesText();
    static const QString& notInEffectText();
    static const QString& replicatedText();
    static const QString& notReplicatedText();

    explicit RateReplicator(db::Database& database) : m_db(database) {}

    // Progress in percent (0..100), advanced in steps of 10.
    std::function<void(int)> onProgress;

    // The highest TaxRateSetNo of the agency rows plus one (empty counts as 0).
    int newSetNumber() const;
    // Agencies with no rate record, in StateId order (only `selected` ones
    // when given).
    QStringList statesWithoutRates(const QStringList& selected = {}) const;
    // The latest EffectiveDateEnd of the stored rates; null when there is none.
    db::Value latestEndDate() const;

    // From the latest rates; `selected` empty: every jurisdiction. Returns
    // the rows written; throws nothing: a refusal sets `error` and writes none.
    struct Result {
        int written = 0;
        QString error;
        QStringList warnings;  // selected ids without agency row (agency path)
        // Another program changed the rates, the agencies or the pending set
        // since start(): nothing was written, the clerk was told, and the
        // next run starts from what is stored.
        bool othersChanged = false;
    };
    // The dialog shows the rates and agencies: a run writes from them as
    // stored now, into the pending set as it is now (empty).
    void start();
    Result fromCurrentRates(const QStringList& selected = {});
    // Zero-rate rows from the agency table; `selected` empty: every agency.
    Result fromAgencies(const QStringList& selected = {});

    // The run of "&Go" with its boxes: `haveRates` picks the path.
    Result run(bool haveRates, const QStringList& selected);

private:
    void progress(int percent) const;
    // Runs `write` through the guarded save over what start() read; false
    // when it wrote nothing (another program's change is told, and sets
    // result.othersChanged).
    bool writeGuarded(Result& result, const std::function<bool()>& write);
    // The writes of the two paths, inside the run's transaction; false after
    // a refusal noted in `result`.
    bool writeCurrentRates(const QStringList& selected, Result& result);
    bool writeZeroRates(const QStringList& ids, Result& result);

    db::Database& m_db;
    std::vector<std::unique_ptr<db::LoadedRows>> m_stored;
};

}  // namespace ledgrix::entry
