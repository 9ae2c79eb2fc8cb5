#pragma once
// The mark a data set bears in its own file once a program opened it through
// a network drive: a program on the folder's own computer then refuses it
// (MarkedShared), since it could not see the locks of the programs on the
// share. A restore and a data set moved back to one computer for good set it
// as the drive they lie on asks.

#include "platform/db/errors.h"

#include <QString>

namespace ledgrix::db {

// A data set marked shared through a network drive, opened through a local
// path: refused as OpenRefused is, unless the clerk takes it back to this
// computer (takeBackToThisComputer).
class MarkedShared : public OpenRefused {
public:
    using OpenRefused::OpenRefused;
};

// Gives the database file `file`, which no program has open (a restored copy
// about to be put in place in `directory`), the mark of the drive that holds
// `directory`: shared on a network drive, none on a local disk. Throws DbError.
void markForDriveOf(const QString& file, const QString& directory);

// Takes the shared mark off the data set in `directory`, moved back to this
// computer's own disk for good: only with Ledgrix closed on every other
// computer, since a program still on the share would damage it. Throws DbError.
void takeBackToThisComputer(const QString& directory);

}  // namespace ledgrix::db
