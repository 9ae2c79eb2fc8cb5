#pragma once
// Why a data set does not open at start-up, in the user's words: damaged,
// read-only, or in use by another program. The start-up probes the data set
// before it reads or creates anything there, so that a damaged file is never
// "repaired" by creating tables in it and the main window never runs without
// a database.

#include <QString>
#include <QStringList>
#include <exception>
#include <functional>
#include <vector>

class QWidget;

namespace ledgrix::db {
class Database;
}

namespace ledgrix::shell {

enum class DataSetProblem {
    None,
    Damaged,
    ReadOnly,
    Busy,
    Refused,           // opening it from here would damage it (a drive whose locks do not work, ...)
    MarkedShared,      // marked shared through a network drive, opened through this computer's own disk
    Unreadable,
    MissingDirectory,  // the alias names a directory that is not there
    DirectoryIsAFile,  // the alias names a file, not a directory
    NoDataSet,         // no data set to open, and the user did not want one made
};

// The kind of a failure raised while opening or writing a data set.
DataSetProblem problemOf(const std::exception& error);

// Why the data set does not open, in the clerk's words (a file that cannot
// be opened or read is said so; the engine's text goes to the log).
QString problemReason(const std::exception& error);
// The reason the box of the failure's problem gives: problemReason, but none
// for a data set that is only busy (the busy box says so itself), while one
// held where this program cannot share it says why.
QString problemBoxReason(const std::exception& error);

// Opens the data set of the alias, reads its table list and takes (and
// gives back at once) its write lock. Writes nothing. `reason` receives
// problemBoxReason() of a failure.
DataSetProblem probeDataSet(const QString& alias, QString& reason);

// The texts of the boxes (the system's own texts); `directory` is the data set.
// Each names what the buttons of its box do (dataSetProblemButtons). A busy
// data set's box with a reason gives that reason in place of "in use"; a
// refused one's is the reason.
QString dataSetProblemText(DataSetProblem problem, const QString& directory, const QString& reason);

// What the user can do about a data set that cannot be used.
enum class WayOut { Retry, RestoreBackup, TakeBack, OtherDataSet, Quit };
// The ways out the box of `problem` offers, in the order of its buttons, and
// their texts: a busy data set Retry and Cancel; a damaged one "Restore from
// Backup...", "Other Data Set..." and "Quit"; one marked shared "Take Back to
// This Computer...", "Other Data Set..." and "Quit"; any other "Other Data
// Set..." and "Quit".
std::vector<WayOut> dataSetProblemWayOuts(DataSetProblem problem);
QStringList dataSetProblemButtons(DataSetProblem problem);
// Shows the box of `problem` and gives the way out chosen (Quit when closed).
WayOut askDataSetWayOut(DataSetProblem problem, const QString& directory, const QString& reason);

// Asks whether to take the data set in `directory` back to this computer,
// saying what that risks; on Yes takes the shared mark off it. False when the
// clerk said No or the mark could not be taken off (the clerk was told why).
bool takeBackToThisComputer(const QString& directory);

// Asks for the backup folder to restore (the folder dialog, started at
// `start`); "" when cancelled. Tests put their own chooser here.
using BackupFolderChooser = std::function<QString(QWidget* owner, const QString& start)>;
BackupFolderChooser& backupFolderChooser();

}  // namespace ledgrix::shell
