/*
 * Builds a fixed data set in SetUp and gives derived tests one call that prints a report and
 * checks its pages. SetUp first runs ReportTest's own, opens the trip, truck, trailer and driver
 * tables, then writes the master rows and after them the trips that refer to their keys. A test
 * hands expectCleanPages a callable that prints; the resulting document arrives in the fixture's
 * `previewed` and goes on to expectClean. A document obtained in another way can be given to
 * expectClean directly. Keys and dates are computed from the loop counters, so changing a loop's
 * bounds shifts what later rows refer to.
 */
#pragma once
// A quarter of a small carrier for reading reports as printed: a company with
// a long name, three tractors, two trailers, three drivers with long names
// from COUNCIL BLUFFS, four trips of the first quarter of 2026 with miles in
// the thousands through three states, fuel, revenue and expense lines in the
// hundreds of thousands and a negative expense adjustment.
// expectCleanPages prints through a dialog or form and checks the page model
// with layoutFaults.

#include "report_fixture.h"
#include "support/page_layout_check.h"

namespace ledgrix::test {

// A derived fixture with a SetUp of its own has to call this one first, or it starts without the
// open tables and the rows.
class LayoutFleetTest : public ReportTest {
protected:
    void SetUp() override {
        ReportTest::SetUp();
        // Changes the company row already there instead of adding one. The statement has no where
        // clause, so it applies to whatever rows zynCompany holds.
        sql("update zynCompany set Name = 'MIDWESTERN CONSOLIDATED FREIGHT LINES INC', "
            "Address1 = '12345 WEST BROADWAY AVENUE', City = 'COUNCIL BLUFFS', State = 'IA', Zip = '51501-1234'");
        openTables({&module.TripTable, &module.TripExpenseTable, &module.TripFuelTable, &module.tripMileageTable,
                    &module.TripRevenueTable, &module.TripDriverTable, &module.TripTrailerTable, &module.TruckTable,
                    &module.TrailerTable, &module.DriverTable});
        // The code serves as the name too, but only for a state not yet in the table: "insert or
        // ignore" leaves an existing row with its own name.
        for (const char* s : {"IA", "NE", "WY"})
            sql("insert or ignore into States (StateId, StateName) values (?, ?)",
                {QString::fromLatin1(s), QString::fromLatin1(s)});
        // The trucks differ only in key and TruckID, TRK-10001 to TRK-10003. The VIN has the full
        // 17 characters, so its column is tested at real width.
        for (int t = 1; t <= 3; ++t)
            tripData.add(tables::Truck, {{"TruckKey", t},
                                         {"TruckID", QStringLiteral("TRK-1000%1").arg(t)},
                                         {"Vin", "1FUJGLDR9CLBP8834"},
                                         {"FuelType", "D"},
                                         {"TaxWeight", 80000},
                                         {"Make", "FREIGHTLINER"},
                                         {"Model", "CASCADIA EVOLUTION"},
                                         {"DateAcquired", day(2024, 11, 30)},
                                         {"AcquisitionType", "O"},
                                         {"License", "IRP123456"},
                                         {"LicenseState", "IA"},
                                         {"LicenseExpire", day(2026, 12, 31)},
                                         {"OthLicense", "OTHER-98765"},
                                         {"OthLicenseExpire", day(2026, 12, 31)},
                                         {"GroupCode", "WESTERN"},
                                         {"ActiveFlag", "Y"}});
        // Two trailers, TRL-53001 and TRL-53002, alike in everything else.
        for (int t = 1; t <= 2; ++t)
            tripData.add(tables::Trailer, {{"TrailerKey", t},
                                           {"TrailerId", QStringLiteral("TRL-5300%1").arg(t)},
                                           {"Vin", "1UYVS2538CU431234"},
                                           {"FuelType", "D"},
                                           {"Make", "UTILITY"},
                                           {"Model", "3000R REEFER"},
                                           {"DateAcquired", day(2025, 1, 31)},
                                           {"AcquisitionType", "L"},
                                           {"GroupCode", "WESTERN"},
                                           {"Type", "D"},
                                           {"ActiveFlag", "Y"}});
        // Driver texts wider than their fields (a last name of 24 characters
        // for 20, phones of 14 for 12), which the engine refuses: the layout is
        // read with texts wider than any the program stores.
        const char* lastNames[] = {"WASHINGTONSKI-MONTGOMERY", "MAREKQUARDT", "OKONKWO-ABERNATHY"};
        // Only the key and the last name vary, and keys start at 1 while the array starts at 0. Of
        // the last names only the first, with 24 characters, is over the field's 20; the others
        // have 11 and 17. The phones are too wide for all three drivers.
        for (int d = 1; d <= 3; ++d)
            sql("insert into zyndriver (DriverKey, LastName, FirstName, MiddleName, Address1, Address2, City, State, "
                "Zip, Phone, NotifyName1, NotifyName2, NotifyPhone1, NotifyPhone2, ActiveFlag) values (?, ?, "
                "'MAREK', 'QUENTIN', '12345 WEST BROADWAY AVENUE', 'APARTMENT 1204 BUILDING C', 'COUNCIL BLUFFS', "
                "'IA', '51501-1234', '(712) 555-0199', 'ELIZABETH WASHINGTONSKI', 'CHRISTOPHER MONTGOMERY', "
                "'(712) 555-0123', '(402) 555-0187', 'Y')",
                {d, QString::fromLatin1(lastNames[d - 1])});

        // Four trips of the first quarter, each a few thousand miles through
        // three states, with large fuel, revenue and expense lines, a negative
        // expense adjustment, two drivers and a trailer.
        int line = 0;
        for (int trip = 1; trip <= 4; ++trip) {
            // Trips 1 to 4 get trucks 1, 2, 3 and 1, so truck 1 is the one with two trips. The
            // result must stay within the three trucks and three drivers made above, because it
            // also picks the driver.
            const int truck = (trip - 1) % 3 + 1;
            // The starts are January 5, January 25, February 14 and March 6. With nine days added,
            // the last trip ends on March 15, so all four stay within the first quarter and none
            // overlap.
            const ledgrix::Date start = day(2026, 1, 5).addDays(20 * (trip - 1));
            // Trip 1 starts at 522345 and trip 4 at 552345. Both use truck 1, and the later trip
            // starts above the 527035 at which the first one ends, so the truck's odometer does
            // not run backwards between them.
            const int startOdo = 512345 + 10000 * trip;
            // The trip number is padded to four digits: trip 1 becomes "2026-0001".
            addTrip(trip, QStringLiteral("2026-%1").arg(trip, 4, 10, QLatin1Char('0')), truck, start, start.addDays(9),
                    startOdo, startOdo + 4690);
            int odometer = startOdo;
            for (const char* state : {"IA", "NE", "WY"}) {
                // Raised before the line is written, so a line carries the reading at the end of
                // its miles. Trip 1 adds 1310 per state: 523655, 524965 and 526275.
                odometer += 1190 + 120 * trip;
                // The counter is declared outside the trip loop, so the keys run on from 1 to 12
                // over the four trips and do not collide.
                addMiles(++line, trip, state, start.addDays(1), 1190 + 120 * trip, 245, 38, 12, odometer);
            }
            // The first fuel line of a trip takes the odd key and the second the even one: trip 1
            // has 1 and 2, trip 4 has 7 and 8. The expense and driver rows below are numbered the
            // same way.
            tripData.add(tables::TripFuel, {{"FuelEntryKey", 2 * trip - 1},
                                            {"TripKey", trip},
                                            {"StateID", "NE"},
                                            {"LogDate", start.addDays(2)},
                                            {"FuelQuantity", amount("1092.125")},
                                            {"AmountPaid", amount("4690.55")},
                                            {"TaxPaid", amount("330.09")},
                                            {"InvoiceNumber", "INV-2026-004711"},
                                            {"TruckStop", "LITTLE AMERICA TRAVEL CENTER"},
                                            {"City", "COUNCIL BLUFFS"},
                                            {"PricePerUnit", amount("4.295")},
                                            {"ItemCode", "TF"}});
            // A whole quantity and no tax, beside 1092.125 and 330.09 in the first line, so the
            // same columns hold both long and short figures.
            tripData.add(tables::TripFuel, {{"FuelEntryKey", 2 * trip},
                                            {"TripKey", trip},
                                            {"StateID", "WY"},
                                            {"LogDate", start.addDays(3)},
                                            {"FuelQuantity", 83},
                                            {"AmountPaid", amount("309.75")},
                                            {"TaxPaid", 0},
                                            {"InvoiceNumber", "INV-2026-004712"},
                                            {"TruckStop", "FLYING J TRAVEL PLAZA"},
                                            {"City", "ROCK SPRINGS"},
                                            {"PricePerUnit", amount("3.732")},
                                            {"ItemCode", "RF"}});
            // One line per trip, so the trip number can serve as its key. Quantity 1 at the rate
            // gives the amount, and the four trips total 501728.40.
            tripData.add(tables::TripRevenue, {{"RevenueKey", trip},
                                               {"TripKey", trip},
                                               {"ItemDate", start.addDays(9)},
                                               {"RevenueAmount", amount("125432.10")},
                                               {"Quantity", 1},
                                               {"Rate", amount("125432.10")},
                                               {"ItemCode", "RV"},
                                               {"ItemDesc", "LINEHAUL COUNCIL BLUFFS TO SALT LAKE CITY"},
                                               {"InvoiceNumber", "INV-2026-100234"}});
            // With the negative adjustment that follows, a trip's expenses come to 98765.43 -
            // 1250.75 = 97514.68, or 390058.72 over four trips.
            addExpense(2 * trip - 1, trip, "LU", "LUMPER AND DETENTION CHARGES", "98765.43", start.addDays(4));
            addExpense(2 * trip, trip, "AD", "ADJUSTMENT FOR OVERBILLED DETENTION", "-1250.75", start.addDays(5));
            // The first driver has the truck's number and the second the next one round: truck 1
            // has drivers 1 and 2, truck 3 has 3 and 1. The two are therefore different people on
            // every trip.
            tripData.add(tables::TripDriver, {{"TripDriverNo", 2 * trip - 1}, {"TripKey", trip}, {"DriverKey", truck}});
            tripData.add(tables::TripDriver,
                         {{"TripDriverNo", 2 * trip}, {"TripKey", trip}, {"DriverKey", truck % 3 + 1}});
            // The trailers alternate: 1, 2, 1, 2.
            tripData.add(tables::TripTrailer,
                         {{"TripTrailerNo", trip}, {"TripKey", trip}, {"TrailerKey", (trip - 1) % 2 + 1}});
        }
    }
    // One expense line of quantity 1 at its amount.
    void addExpense(int key, int trip, const char* code, const char* desc, const char* value, ledgrix::Date date) {
        tripData.add(tables::TripExpense, {{"ItemEntryKey", key},
                                           {"TripKey", trip},
                                           {"ItemCode", code},
                                           {"ItemDesc", desc},
                                           {"ItemAmount", amount(value)},
                                           {"ItemDate", date},
                                           {"Quantity", 1},
                                           {"Rate", amount(value)}});
    }
    // Prints through `print` (the dialog's Print button) and checks the preview.
    template <typename Print>
    void expectCleanPages(Print print, const QStringList& mixedFormatItems = {}) {
        // Drops the document of an earlier call. If `print` then produces none, expectClean fails
        // on the null pointer instead of checking the old pages again.
        previewed.reset();
        // Has to come before `print`, which is when the preview appears.
        expectPreview();
        print();
        expectClean(previewed, mixedFormatItems);
    }
    // The fatal checks end only this function, not the calling test, which goes on to its next
    // statement.
    static void expectClean(const std::shared_ptr<const report::Document>& doc,
                            const QStringList& mixedFormatItems = {}) {
        ASSERT_TRUE(doc);
        // A document without pages has nothing to find fault with and would pass the check below.
        ASSERT_GT(doc->pageCount(), 0);
        // Compared with an empty list instead of testing for emptiness, so that a failure prints
        // the faults themselves.
        EXPECT_EQ(QStringList(), layoutFaults(*doc, mixedFormatItems)) << doc->name().toStdString();
    }
};


}  // namespace ledgrix::test
