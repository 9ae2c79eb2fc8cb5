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

class LayoutFleetTest : public ReportTest {
protected:
    void SetUp() override {
        ReportTest::SetUp();
        sql("update zynCompany set Name = 'MIDWESTERN CONSOLIDATED FREIGHT LINES INC', "
            "Address1 = '12345 WEST BROADWAY AVENUE', City = 'COUNCIL BLUFFS', State = 'IA', Zip = '51501-1234'");
        openTables({&module.TripTable, &module.TripExpenseTable, &module.TripFuelTable, &module.tripMileageTable,
                    &module.TripRevenueTable, &module.TripDriverTable, &module.TripTrailerTable, &module.TruckTable,
                    &module.TrailerTable, &module.DriverTable});
        for (const char* s : {"IA", "NE", "WY"})
            sql("insert or ignore into States (StateId, StateName) values (?, ?)",
                {QString::fromLatin1(s), QString::fromLatin1(s)});
        for (int t = 1; t <= 3; ++t)
            sql("insert into zynTruck (TruckKey, TruckID, Vin, FuelType, TaxWeight, Make, Model, DateAcquired, "
                "AcquisitionType, License, LicenseState, LicenseExpire, OthLicense, OthLicenseExpire, GroupCode, "
                "ActiveFlag) values (?, ?, '1FUJGLDR9CLBP8834', 'D', 80000, 'FREIGHTLINER', 'CASCADIA EVOLUTION', ?, "
                "'O', 'IRP123456', 'IA', ?, 'OTHER-98765', ?, 'WESTERN', 'Y')",
                {t, QStringLiteral("TRK-1000%1").arg(t), day(2024, 11, 30), day(2026, 12, 31), day(2026, 12, 31)});
        for (int t = 1; t <= 2; ++t)
            sql("insert into zynTrailer (TrailerKey, TrailerId, Vin, FuelType, Make, Model, DateAcquired, "
                "AcquisitionType, GroupCode, Type, ActiveFlag) values (?, ?, '1UYVS2538CU431234', 'D', 'UTILITY', "
                "'3000R REEFER', ?, 'L', 'WESTERN', 'D', 'Y')",
                {t, QStringLiteral("TRL-5300%1").arg(t), day(2025, 1, 31)});
        const char* lastNames[] = {"WASHINGTONSKI-MONTGOMERY", "MAREKQUARDT", "OKONKWO-ABERNATHY"};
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
            const int truck = (trip - 1) % 3 + 1;
            const ledgrix::Date start = day(2026, 1, 5).addDays(20 * (trip - 1));
            const int startOdo = 512345 + 10000 * trip;
            sql("insert into zynTrip (TripKey, TripID, StartDate, EndDate, StartOdometer, EndOdometer, TruckNo) "
                "values (?, ?, ?, ?, ?, ?, ?)",
                {trip, QStringLiteral("2026-%1").arg(trip, 4, 10, QLatin1Char('0')), start, start.addDays(9),
                 ledgrix::Fixed::fromInt(startOdo), ledgrix::Fixed::fromInt(startOdo + 4690), truck});
            int odometer = startOdo;
            for (const char* state : {"IA", "NE", "WY"}) {
                odometer += 1190 + 120 * trip;
                sql("insert into zynTripMileage (MileKey, TripKey, ItemDate, StateID, OdometerReading, "
                    "TaxableMilesLoaded, TaxableMilesEmpty, NonTaxableMilesLoaded, NonTaxableMilesEmpty) "
                    "values (?, ?, ?, ?, ?, ?, 245, 38, 12)",
                    {++line, trip, start.addDays(1), QString::fromLatin1(state), ledgrix::Fixed::fromInt(odometer),
                     ledgrix::Fixed::fromInt(1190 + 120 * trip)});
            }
            sql("insert into zynTripFuel (FuelEntryKey, TripKey, StateID, LogDate, FuelQuantity, AmountPaid, TaxPaid, "
                "InvoiceNumber, TruckStop, City, PricePerUnit, ItemCode) values (?, ?, 'NE', ?, ?, ?, ?, "
                "'INV-2026-004711', 'LITTLE AMERICA TRAVEL CENTER', 'COUNCIL BLUFFS', ?, 'TF')",
                {2 * trip - 1, trip, start.addDays(2), amount("1092.125"), amount("4690.55"), amount("330.09"),
                 amount("4.295")});
            sql("insert into zynTripFuel (FuelEntryKey, TripKey, StateID, LogDate, FuelQuantity, AmountPaid, TaxPaid, "
                "InvoiceNumber, TruckStop, City, PricePerUnit, ItemCode) values (?, ?, 'WY', ?, 83, 309.75, 0, "
                "'INV-2026-004712', 'FLYING J TRAVEL PLAZA', 'ROCK SPRINGS', 3.732, 'RF')",
                {2 * trip, trip, start.addDays(3)});
            sql("insert into zynTripRevenue (RevenueKey, TripKey, ItemDate, RevenueAmount, Quantity, Rate, ItemCode, "
                "ItemDesc, InvoiceNumber) values (?, ?, ?, ?, 1, ?, 'RV', 'LINEHAUL COUNCIL BLUFFS TO SALT LAKE CITY', "
                "'INV-2026-100234')",
                {trip, trip, start.addDays(9), amount("125432.10"), amount("125432.10")});
            sql("insert into zynTripExpense (ItemEntryKey, TripKey, ItemCode, ItemDesc, ItemAmount, ItemDate, Quantity, "
                "Rate) values (?, ?, 'LU', 'LUMPER AND DETENTION CHARGES', 98765.43, ?, 1, 98765.43)",
                {2 * trip - 1, trip, start.addDays(4)});
            sql("insert into zynTripExpense (ItemEntryKey, TripKey, ItemCode, ItemDesc, ItemAmount, ItemDate, Quantity, "
                "Rate) values (?, ?, 'AD', 'ADJUSTMENT FOR OVERBILLED DETENTION', -1250.75, ?, 1, -1250.75)",
                {2 * trip, trip, start.addDays(5)});
            sql("insert into zynTripDriver (TripDriverNo, TripKey, DriverKey) values (?, ?, ?)",
                {2 * trip - 1, trip, truck});
            sql("insert into zynTripDriver (TripDriverNo, TripKey, DriverKey) values (?, ?, ?)",
                {2 * trip, trip, truck % 3 + 1});
            sql("insert into zynTripTrailer (TripTrailerNo, TripKey, TrailerKey) values (?, ?, ?)",
                {trip, trip, (trip - 1) % 2 + 1});
        }
    }
    // Prints through `print` (the dialog's Print button) and checks the preview.
    template <typename Print>
    void expectCleanPages(Print print, const QStringList& mixedFormatItems = {}) {
        previewed.reset();
        expectPreview();
        print();
        expectClean(previewed, mixedFormatItems);
    }
    static void expectClean(const std::shared_ptr<const report::Document>& doc,
                            const QStringList& mixedFormatItems = {}) {
        ASSERT_TRUE(doc);
        ASSERT_GT(doc->pageCount(), 0);
        EXPECT_EQ(QStringList(), layoutFaults(*doc, mixedFormatItems)) << doc->name().toStdString();
    }
};


}  // namespace ledgrix::test
