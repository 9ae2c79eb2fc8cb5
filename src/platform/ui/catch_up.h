#pragma once
// Lists and forms over stored rows catch up with what other programs saved
// (db::Session::catchUp, one cheap look at SQLite's data_version per data
// set): when one of the program's windows becomes active again, and when the
// clerk moves in a list or starts an edit. The datasets then read their rows
// again and their controls show them (DataSource::onRowsReread).

namespace ledgrix::ui {

// Catches up now. Outside a transaction only; a data set that cannot be read
// this moment is looked at again the next time.
void catchUpWithOthers();
// Installs, once for the program, the watch that catches up when a window
// becomes active again. The data-aware controls install it as they are made.
void catchUpOnActivation();

}  // namespace ledgrix::ui
