#pragma once
// Lists and forms over stored rows catch up with what other programs saved
// (db::Session::catchUp, one cheap look at SQLite's data_version per data
// set): when one of the program's windows becomes active again, and when the
// clerk moves in a list or starts an edit. The datasets then read their rows
// again and their controls show them (DataSource::onRowsReread); widgets
// filled without a dataset (the check trees) hear it from catchUpNotifier().

#include <QObject>

namespace ledgrix::ui {

// Catches up now. Outside a transaction only; a data set that cannot be read
// this moment is looked at again the next time.
void catchUpWithOthers();
// Installs, once for the program, the watch that catches up when a window
// becomes active again. The data-aware controls install it as they are made.
void catchUpOnActivation();

class CatchUpNotifier final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    // A catch-up found that other programs saved; the datasets have read
    // their rows again by now.
    void othersSaved();
};

// The program's one notifier.
CatchUpNotifier& catchUpNotifier();

}  // namespace ledgrix::ui
