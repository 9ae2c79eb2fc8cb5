// A second program on a data set, for the tests of several programs at once:
//   ledgrix_other_program <data directory> <SQL>
// opens the data set through the storage engine, runs the statement, prints
// the first column of each row it gives (one a line) and closes the data set
// again, as another Ledgrix or the sqlite3 shell would. Exit code 1 on an error.

#include "platform/db/database.h"
#include "platform/db/errors.h"

#include <QString>
#include <cstdio>

int main(int argc, char* argv[]) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: ledgrix_other_program <data directory> <SQL>\n");
        return 2;
    }
    try {
        ledgrix::db::Database db(QString::fromLocal8Bit(argv[1]));
        auto statement = db.prepare(QString::fromUtf8(argv[2]));
        while (statement->step())
            std::printf("%s\n", statement->column(0).toString().toUtf8().constData());
    } catch (const ledgrix::db::DbError& e) {
        std::fprintf(stderr, "%s\n", e.message().toUtf8().constData());
        return 1;
    }
    return 0;
}
