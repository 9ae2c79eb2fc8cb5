/*
 * Turns a failure to open a data set into a problem kind, a reason, a message and the user's
 * choice of what to do next. The probe opens the data set, briefly takes its write lock and
 * reports both the kind and the reason; the question to the user takes the same two values and
 * gives back one way out, without carrying it out. Message, ways out and captions are separate
 * switches over the same problem kind, so they must be changed together: the messages quote the
 * captions of the buttons.
 */
#include "shell/open_failure.h"

#include "platform/db/database.h"
#include "platform/db/errors.h"
#include "platform/db/network_mark.h"
#include "platform/db/session.h"
#include "platform/ui/choice_box.h"
#include "platform/ui/file_listing.h"
#include "platform/ui/message_service.h"

#include <QDebug>
#include <QDir>
#include <QFileDialog>

namespace ledgrix::shell {

namespace {

// SQLite's primary result codes, as the engine passes them in DbError::code().
constexpr int Perm = 3, Busy = 5, Locked = 6, ReadOnly = 8, IoErr = 10, Corrupt = 11, CantOpen = 14, NotADb = 26;

}  // namespace

// The exception's type decides first, then the result code, then the wording of the engine's
// message. Whatever is not a DbError counts as Unreadable.
DataSetProblem problemOf(const std::exception& error) {
    const auto* db = dynamic_cast<const db::DbError*>(&error);
    if (!db)
        return DataSetProblem::Unreadable;
    // Both subclass tests come before the switch, so these two keep their own kind whatever code
    // they carry.
    if (dynamic_cast<const db::MarkedShared*>(db))
        return DataSetProblem::MarkedShared;
    if (dynamic_cast<const db::OpenRefused*>(db))
        return DataSetProblem::Refused;
    // SQLite's extended codes keep the primary code in the low byte. For example 517 (busy,
    // snapshot) & 0xff is 5, so it lands on Busy; compared unmasked it would match no case.
    switch (db->code() & 0xff) {
    case Busy:
    case Locked: return DataSetProblem::Busy;
    case Corrupt:
    case NotADb: return DataSetProblem::Damaged;
    case ReadOnly:
    case Perm: return DataSetProblem::ReadOnly;
    case CantOpen:
    case IoErr: return DataSetProblem::Unreadable;
    default: break;
    }
    // Reached only for codes without a case above, where the message may still tell of damage. The
    // search is case-sensitive.
    const QString text = db->engineText();
    if (text.contains(QLatin1String("malformed")) || text.contains(QLatin1String("not a database")))
        return DataSetProblem::Damaged;
    return DataSetProblem::Unreadable;
}

// Only CantOpen and IoErr are worded here, and only for them is the engine's own text logged,
// since the clerk's wording drops it. Every other code returns from the switch before the log
// line.
QString problemReason(const std::exception& error) {
    const auto* db = dynamic_cast<const db::DbError*>(&error);
    if (!db)
        return QString::fromUtf8(error.what());
    QString reason;
    switch (db->code() & 0xff) {
    case CantOpen:
        reason = QStringLiteral("your user may not read its file, or the disk that holds it cannot be reached");
        break;
    case IoErr: reason = QStringLiteral("its file could not be read from the disk"); break;
    default: return db::clerkText(error);
    }
    qWarning().noquote() << "The data set does not open:" << db->engineText();
    return reason;
}

// An empty result is a signal: for Busy, dataSetProblemText then uses the general in-use text
// instead.
QString problemBoxReason(const std::exception& error) {
    // A data set held only for a moment is said so by the busy box itself;
    // one held where this program cannot share it says why.
    if (problemOf(error) == DataSetProblem::Busy && !dynamic_cast<const db::HeldElsewhere*>(&error))
        return QString();
    return problemReason(error);
}

// `reason` is written only on failure; on None it keeps what the caller had in it. It may also
// come back empty with Busy.
DataSetProblem probeDataSet(const QString& alias, QString& reason) {
    try {
        db::Database& database = db::defaultSession().database(alias);
        // SQLite can open a file without reading its content, so a file that is no database may
        // show itself only at the first read.
        database.readCatalogue();
        // The lock is taken by hand, not through a Transaction: the start-up
        // asks its own question about a busy data set.
        database.execute(QStringLiteral("BEGIN IMMEDIATE"));
        // BEGIN IMMEDIATE asks for the write lock at once, so another program's lock shows up here
        // and not at the first save. The rollback gives the lock back with nothing written.
        database.execute(QStringLiteral("ROLLBACK"));
        return DataSetProblem::None;
    } catch (const std::exception& e) {
        reason = problemBoxReason(e);
        // Worked out before the connection is closed. Since a failure to close is swallowed, the
        // caller still gets the problem that came first.
        const DataSetProblem problem = problemOf(e);
        // A connection that met a damaged or locked file is not kept: the next
        // attempt (after a retry or a repair) opens the file afresh.
        try {
            db::defaultSession().closeDatabases();
        } catch (...) {
            // nothing is open that could be lost
        }
        return problem;
    }
}

// `reason` is used for Busy, Refused, MarkedShared and Unreadable; the other kinds ignore it.
QString dataSetProblemText(DataSetProblem problem, const QString& directory, const QString& reason) {
    const QString where = QDir::toNativeSeparators(directory);
    const QString otherOrQuit =
        QStringLiteral("Click Other Data Set to open another data set, or Quit to end the program.");
    switch (problem) {
    case DataSetProblem::None: return QString();
    case DataSetProblem::Busy: {
        const QString retryOrCancel = QStringLiteral("Click Retry to try again, or Cancel to end the program.");
        // A given reason replaces the in-use text whole, so the directory is then named only if
        // the reason names it.
        if (!reason.isEmpty())
            return reason + QStringLiteral("\r\n") + retryOrCancel;
        return db::inUseText(directory) + QStringLiteral("\r\n") + retryOrCancel;
    }
    case DataSetProblem::Refused: return reason + QStringLiteral("\r\n") + otherOrQuit;
    case DataSetProblem::MarkedShared:
        return reason +
               QStringLiteral("\r\nClick Take Back to This Computer if the data set now stays on this computer's "
                              "own disk, Other Data Set to open another data set, or Quit to end the program.");
    case DataSetProblem::Damaged:
        return QStringLiteral("The data set in ") + where +
               QStringLiteral(" is damaged and cannot be opened. Nothing in it has been changed.\r\n"
                              "Click Restore from Backup to put your latest backup in its place (the damaged "
                              "file is kept beside it), Other Data Set to open another data set, or Quit to end "
                              "the program.");
    case DataSetProblem::ReadOnly:
        return QStringLiteral("The data set in ") + where +
               QStringLiteral(" is read-only: the program cannot save anything there.\r\n"
                              "Give your user the right to change the files in that folder, or copy the data set "
                              "to a folder you may write to. ") +
               otherOrQuit;
    case DataSetProblem::MissingDirectory:
        return QStringLiteral("The data directory ") + where +
               QStringLiteral(" does not exist or cannot be reached.\r\nIf it is on a drive or a network share "
                              "that is not connected, connect it and start the program again. ") +
               otherOrQuit;
    case DataSetProblem::DirectoryIsAFile:
        return QStringLiteral("The data directory ") + where +
               QStringLiteral(" names a file, not a folder.\r\nThe data set is kept in a folder: choose the folder "
                              "that holds it. ") +
               otherOrQuit;
    case DataSetProblem::NoDataSet:
        // Without a directory there is no place to name in the message.
        if (directory.isEmpty())
            return QStringLiteral("No data set was created, and there is none to open.\r\n") + otherOrQuit;
        return QStringLiteral("The data set in ") + where +
               QStringLiteral(" holds no tables, and none were created in it.\r\n") + otherOrQuit;
    case DataSetProblem::Unreadable: break;
    }
    // The reason stands in brackets inside the sentence, so it should be a clause without a
    // closing full stop, as in "cannot be opened (its file could not be read from the disk)."
    return QStringLiteral("The data set in ") + where + QStringLiteral(" cannot be opened (") + reason +
           QStringLiteral(").\r\n") + otherOrQuit;
}

// The order is part of the result: askDataSetWayOut maps buttons to entries by position. Apart
// from None, each list has two or three entries and ends with Quit.
std::vector<WayOut> dataSetProblemWayOuts(DataSetProblem problem) {
    switch (problem) {
    case DataSetProblem::None: return {};
    case DataSetProblem::Busy: return {WayOut::Retry, WayOut::Quit};
    case DataSetProblem::Damaged: return {WayOut::RestoreBackup, WayOut::OtherDataSet, WayOut::Quit};
    case DataSetProblem::MarkedShared: return {WayOut::TakeBack, WayOut::OtherDataSet, WayOut::Quit};
    case DataSetProblem::ReadOnly:
    case DataSetProblem::Refused:
    case DataSetProblem::Unreadable:
    case DataSetProblem::MissingDirectory:
    case DataSetProblem::DirectoryIsAFile:
    case DataSetProblem::NoDataSet: break;
    }
    return {WayOut::OtherDataSet, WayOut::Quit};
}

// Captions follow the order of dataSetProblemWayOuts, so the caption at an index belongs to the
// way at that index.
QStringList dataSetProblemButtons(DataSetProblem problem) {
    QStringList texts;
    for (const WayOut way : dataSetProblemWayOuts(problem)) {
        switch (way) {
        case WayOut::Retry: texts << QStringLiteral("Retry"); break;
        case WayOut::RestoreBackup: texts << QStringLiteral("Restore from Backup..."); break;
        case WayOut::TakeBack: texts << QStringLiteral("Take Back to This Computer..."); break;
        case WayOut::OtherDataSet: texts << QStringLiteral("Other Data Set..."); break;
        case WayOut::Quit:
            // Busy says Cancel to agree with its message and with the Retry/Cancel box that
            // askDataSetWayOut shows for it.
            texts << (problem == DataSetProblem::Busy ? QStringLiteral("Cancel") : QStringLiteral("Quit"));
            break;
        }
    }
    return texts;
}

// Call it only for a real problem: None has no ways out to choose from. Busy gets a plain warning
// box; the other kinds get a box with their own captions.
WayOut askDataSetWayOut(DataSetProblem problem, const QString& directory, const QString& reason) {
    const QString text = dataSetProblemText(problem, directory, reason);
    const std::vector<WayOut> ways = dataSetProblemWayOuts(problem);
    if (problem == DataSetProblem::Busy)
        return ui::showWarning(text, ui::Buttons::RetryCancel) == ui::Answer::Retry ? WayOut::Retry : WayOut::Quit;
    // The buttons in place of Yes, No, Cancel (Ok, Cancel for two).
    const bool three = ways.size() == 3;
    // Damaged has three ways, so Yes is Restore, No is Other Data Set and Cancel is Quit. Refused
    // has two, so Ok is Other Data Set and Cancel is Quit.
    const ui::Answer answer = ui::offerChoices(ui::MessageKind::Error, text,
                                               three ? ui::Buttons::YesNoCancel : ui::Buttons::OkCancel,
                                               dataSetProblemButtons(problem));
    switch (answer) {
    case ui::Answer::Yes:
    case ui::Answer::Ok: return ways.front();
    case ui::Answer::No: return three ? ways[1] : WayOut::Quit;
    default: break;
    }
    // Cancel, like any answer not handled above, ends in Quit.
    return WayOut::Quit;
}

// False means either that the user declined or that the attempt failed; a failure has already been
// shown, so the caller need not report it.
bool takeBackToThisComputer(const QString& directory) {
    const QString where = QDir::toNativeSeparators(directory);
    const QString question =
        QStringLiteral("Take the data set in ") + where +
        QStringLiteral(" back to this computer?\r\nDo this only when Ledgrix is closed on every other computer and "
                       "the data set stays on this computer's own disk from now on: a program that still has it "
                       "open through the network share would damage it, and once it is taken back, programs on "
                       "other computers cannot share it.");
    if (ui::confirm(question, ui::Buttons::YesNo) != ui::Answer::Yes)
        return false;
    try {
        // The db:: prefix is needed: without it the name would resolve to this function, which
        // would ask its question again.
        db::takeBackToThisComputer(directory);
    } catch (const std::exception& e) {
        ui::showError(QStringLiteral("The data set in ") + where +
                      QStringLiteral(" could not be taken back to this computer (") + problemReason(e) +
                      QStringLiteral(")."));
        return false;
    }
    return true;
}

// Returns a reference to one shared chooser, so assigning to it changes what later callers get.
// The built-in one returns an empty string when the dialog is not accepted or nothing is selected.
BackupFolderChooser& backupFolderChooser() {
    static BackupFolderChooser chooser = [](QWidget* owner, const QString& start) {
        QFileDialog dialog(owner, QStringLiteral("Backup to restore"), start);
        // A backup is picked as a folder, not as a file in it.
        dialog.setFileMode(QFileDialog::Directory);
        ui::listByNameOnly(dialog);
        if (ui::showModal(dialog, [&dialog] { return dialog.exec(); }) != QDialog::Accepted ||
            dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().front();
    };
    return chooser;
}

}  // namespace ledgrix::shell
