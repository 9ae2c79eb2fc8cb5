#pragma once
// Statements of the data module's trip queries. Driver names are built with
// empty parts counted as "" so that a driver without a middle name still has a
// name (a concatenation with a blank field would otherwise be null).

#include "platform/db/dataset.h"

#include <QString>
#include <cstdint>
#include <utility>

namespace ledgrix::data {

// "Last, First Middle" of the driver table aliased d.
inline QString tripDriverNameExpression() {
    return QStringLiteral("rtrim(coalesce(d.lastname,'') || ', ' || coalesce(d.firstname,'') || ' ' || "
                          "coalesce(d.middlename,'')) Name");
}

inline QString tripDriverSelectLine() {
    return QStringLiteral("select ") + tripDriverNameExpression() +
           QStringLiteral(",b.tripkey,d.driverkey,firstname,lastname,LicenseNumber, middlename,LicenseExpireDate,"
                          "CDLNumber,CDLExpireDate,Phone ");
}

// tripDriverQuery for one trip; the trip key is the bound parameter :tripKey.
inline QString tripDriverOneTripSql() {
    return tripDriverSelectLine() +
           QStringLiteral("\nfrom \":zyn:zyndriver.db\" d, \":zyn:zynTripDriver.db\" b \n"
                          "where d.driverKey=b.driverkey\n and b.Tripkey = :tripKey \n"
                          "order by lastname, firstname, middlename");
}

// tripDriverQuery of the trip recap: all trips, or with `oneTrip` only the
// trip bound as :tripKey (the engine's queries take no filter, so the recap
// narrows them by statement).
inline QString tripDriverAllTripsSql(bool oneTrip = false) {
    return tripDriverSelectLine() +
           QStringLiteral("\nfrom \":zyn:zyndriver.db\" d, \":zyn:zynTripDriver.db\" b where d.driverKey=b.driverkey \n") +
           (oneTrip ? QStringLiteral(" and b.Tripkey = :tripKey \n") : QString()) + QStringLiteral("order by lastname");
}

// tripTrailerQuery of the trip form's trip list page: all trips, or with
// `oneTrip` only the trip bound as :tripKey.
inline QString tripTrailerListSql(bool oneTrip = false) {
    return QStringLiteral("select trailerid,make,l.tripkey,l.trailerkey,model,groupcode\n"
                          "from \":zyn:zyntrailer.db\" d, \":zyn:zynTripTrailer.db\" l\n"
                          "where d.trailerKey=l.trailerkey\n") +
           (oneTrip ? QStringLiteral(" and l.Tripkey = :tripKey\n") : QString()) + QStringLiteral("order by trailerid");
}

// tripTrailerQuery of the trip recap: all trips, or with `oneTrip` only the
// trip bound as :tripKey.
inline QString tripTrailerRecapSql(bool oneTrip = false) {
    return QStringLiteral("select trailerid,make,model,groupcode,l.tripkey,l.trailerkey \n"
                          "from \":zyn:zyntrailer.db\" d, \":zyn:zynTripTrailer.db\" l \n"
                          "where d.trailerKey=l.trailerkey \n") +
           (oneTrip ? QStringLiteral(" and l.Tripkey = :tripKey \n") : QString()) + QStringLiteral("order by trailerid");
}

// Opens the recap's driver and trailer queries for one trip, each on its first
// row (closing and unpreparing them first).
inline void openRecapTripQueries(db::Query& drivers, db::Query& trailers, std::int32_t tripKey) {
    const std::pair<db::Query*, QString> queries[] = {{&drivers, tripDriverAllTripsSql(true)},
                                                      {&trailers, tripTrailerRecapSql(true)}};
    for (const auto& [query, sql] : queries) {
        if (query->active())
            query->close();
        if (query->prepared())
            query->unprepare();
        query->setSql(sql);
        query->setParam(QStringLiteral("tripKey"), db::Value(tripKey));
        query->prepare();
        query->open();
        query->first();
    }
}

}  // namespace ledgrix::data
