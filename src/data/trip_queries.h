#pragma once
// Statements of the data module's trip queries. Driver names are built with
// empty parts counted as "" so that a driver without a middle name still has a
// name (a concatenation with a blank field would otherwise be null).

#include "data/tables/table_names.h"

#include <QString>
#include <cstdint>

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
           QStringLiteral("\nfrom \"%1\" d, \"%2\" b \n"
                          "where d.driverKey=b.driverkey\n and b.Tripkey = :tripKey \n"
                          "order by lastname, firstname, middlename")
               .arg(tables::Driver.aliased())
               .arg(tables::TripDriver.aliased());
}

// tripDriverQuery for all trips (the trip recap narrows it by a filter).
inline QString tripDriverAllTripsSql() {
    return tripDriverSelectLine() +
           QStringLiteral("\nfrom \"%1\" d, \"%2\" b where d.driverKey=b.driverkey \n"
                          "order by lastname")
               .arg(tables::Driver.aliased())
               .arg(tables::TripDriver.aliased());
}

// tripTrailerQuery of the trip form's trip list page (narrowed by a filter).
inline QString tripTrailerListSql() {
    return QStringLiteral("select trailerid,make,l.tripkey,l.trailerkey,model,groupcode\n"
                          "from \"%1\" d, \"%2\" l\n"
                          "where d.trailerKey=l.trailerkey\norder by trailerid")
        .arg(tables::Trailer.aliased())
        .arg(tables::TripTrailer.aliased());
}

// tripTrailerQuery of the trip recap: the trailers of the trip of :tripKey.
inline QString tripTrailerRecapSql() {
    return QStringLiteral("select trailerid,make,model,groupcode,l.tripkey,l.trailerkey \n"
                          "from \"%1\" d, \"%2\" l \n"
                          "where d.trailerKey=l.trailerkey and l.tripkey = :tripKey \norder by trailerid")
        .arg(tables::Trailer.aliased())
        .arg(tables::TripTrailer.aliased());
}

// tripDriverQuery of the trip recap: the drivers of the trip of :tripKey, in
// the all-trips query's order. Narrowed in the statement, so that a recap
// reads its trip's rows only, whatever the number of trips.
inline QString tripDriverRecapSql() {
    return tripDriverSelectLine() +
           QStringLiteral("\nfrom \"%1\" d, \"%2\" b where d.driverKey=b.driverkey \n"
                          "and b.tripkey = :tripKey \norder by lastname")
               .arg(tables::Driver.aliased())
               .arg(tables::TripDriver.aliased());
}

}  // namespace ledgrix::data
