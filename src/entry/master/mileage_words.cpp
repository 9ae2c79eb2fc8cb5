/*
 * Words a refused mile amount by its field's caption, and names a route segment from its loaded
 * row.
 */
#include "entry/master/mileage_words.h"

namespace ledgrix::entry {

QString milesRefusedMessage(const QString& caption) {
    return QStringLiteral("You must enter a valid number in the ") + caption + QStringLiteral(" field");
}

data::RowName routeSegmentName() {
    // The lambda captures nothing, so it stays valid after this call.
    return [](const db::LoadedRows& rows, const db::LoadedRow& row) {
        return data::loadedValue(rows, row, QStringLiteral("RouteSegment")).toString() + QStringLiteral(" of route ") +
               data::loadedValue(rows, row, QStringLiteral("RouteKey")).toString();
    };
}

}  // namespace ledgrix::entry
