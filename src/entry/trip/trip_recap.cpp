/*
 * Reads one trip's totals through the database tools and turns them into finished display strings.
 * A caller runs collect first; only when it yields a summary is there anything for texts to
 * format, and texts itself asks the database nothing. Ratios go through quotient, which turns a
 * zero divisor into nullopt and leaves the substitute text to its caller. No state is kept between
 * calls.
 */
#include "entry/trip/trip_recap.h"

#include "data/data_module.h"
#include "data/tables/table_names.h"
#include "data/utility_proc.h"
#include "platform/text/number_mask.h"

namespace ledgrix::entry {

namespace {

using ledgrix::Fixed;

QString masked(const char* mask, Fixed value) { return text::formatNumber(QString::fromLatin1(mask), value); }

// a / b to four decimals; nullopt for a zero divisor.
std::optional<Fixed> quotient(Fixed a, Fixed b) {
    // An empty result says that no ratio exists, which callers must be able to tell from a ratio
    // of zero.
    if (b == Fixed())
        return std::nullopt;
    return Fixed::divide(a, b, Rounding::HalfAwayFromZero);
}

// Money in cents, with its "$" also at zero.
constexpr const char* Money = "$#,##0.00;;$0.00";
// The fuel group's amounts and prices a gallon: to the tenth of a cent, a
// zero without its "$".
constexpr const char* FuelMoney = "$#,##0.000;;0.000";

QString averagePrice(Fixed amount, Fixed quantity) {
    // A negative quantity ends here as well as zero, so the quotient below has a value and can be
    // dereferenced unchecked. An amount of 350 over 100 gallons gives 3.5, shown with three
    // decimals.
    if (!(quantity > Fixed()))
        return QStringLiteral("0.000");
    return masked(FuelMoney, *quotient(amount, quantity));
}

QString perMile(Fixed amount, Fixed miles) {
    const std::optional<Fixed> q = quotient(amount, miles);
    if (!q)
        return QStringLiteral("$0.00");
    return data::TUtilityProcForm::ParenAround(QString::fromLatin1(Money), *q);
}

}  // namespace

QString TripRecap::failedText() { return QStringLiteral("Trip Summary failed. No further information is available."); }

RecapTexts TripRecap::texts(const data::TripSummary& s) {
    RecapTexts t;
    t.FuelRecapCount = QString::number(s.TractorFuelCount);
    t.ReeferRecapCount = QString::number(s.ReeferFuelCount);
    t.FuelRecapGallons = masked("#,##0;;0", s.TractorFuelQuantity);
    t.ReeferRecapGallons = masked("#,##0;;0", s.ReeferFuelQuantity);
    t.FuelRecapAmount = masked(FuelMoney, s.TractorFuelAmount);
    t.ReeferRecapAmount = masked(FuelMoney, s.ReeferFuelAmount);
    t.FuelRecapAverage = averagePrice(s.TractorFuelAmount, s.TractorFuelQuantity);
    t.reeferRecapAverage = averagePrice(s.ReeferFuelAmount, s.ReeferFuelQuantity);

    const Fixed miles = s.TotalMiles;
    // An end reading of zero or less counts as not entered and leaves both labels a single space.
    // With readings 120000 and 120500 and 480 detail miles, the first label gets 500 and the
    // second the difference of 20; equal figures take the mask's last section, "Same".
    if (s.EndOdometer > Fixed()) {
        const Fixed odometerMiles = s.EndOdometer - s.StartOdometer;
        t.odometerTotalMilesLabel = masked("#######;; ", odometerMiles);
        t.odoVSdetailLabel =
            data::TUtilityProcForm::ParenAround(QStringLiteral("#######;;Same"), odometerMiles - miles);
    } else {
        t.odometerTotalMilesLabel = QStringLiteral(" ");
        t.odoVSdetailLabel = QStringLiteral(" ");
    }

    t.oreCount = QString::number(s.ExpenseCount);
    t.oreAmount = masked(Money, s.ExpenseAmount);
    t.toteCount = QString::number(s.CostCount);
    t.toteAmount = masked(Money, s.CostAmount);
    t.revCount = QString::number(s.RevenueCount);
    t.revAmount = masked(Money, s.RevenueAmount);

    t.totalMilesLabel = masked("#,##0;;0", miles);
    t.tlmdTotalLabel = QStringLiteral(" miles in ") + QString::number(s.MileageCount) + QStringLiteral(" Mileage entries");
    t.tmlRecapLabel = masked("#,##0;;0", s.TaxableMilesLoaded);
    t.tmeRecapLabel = masked("#,##0;;0", s.TaxableMilesEmpty);
    t.ntmlRecapLabel = masked("#,##0;;0", s.NonTaxableMilesLoaded);
    t.ntmeRecapLabel = masked("#,##0;;0", s.NonTaxableMilesEmpty);
    t.taxMilesLoadLabel = QStringLiteral(" Total taxable loaded miles");
    t.taxMilesEmptyLabel = QStringLiteral(" Total taxable empty miles");
    t.nontaxMilesLoadLabel = QStringLiteral(" Total nontaxable loaded miles");
    t.nontaxMilesEmptyLabel = QStringLiteral(" Total nontaxable empty miles");

    // Miles per gallon counts tractor fuel only; reefer fuel is a cost.
    const std::optional<Fixed> mpg = quotient(miles, s.TractorFuelQuantity);
    // Without tractor fuel there is no ratio and the label stays blank; 600 miles on 100 gallons
    // give 6.00.
    t.trMPGlabel = mpg ? masked("##0.00;; ", *mpg) : QStringLiteral(" ");
    // Revenue 1500 less cost 1200 over 600 miles is 0.50 a mile; the figure turns negative when
    // cost exceeds revenue.
    t.trTripProfLabel = perMile(s.RevenueAmount - s.CostAmount, miles);
    t.trRevPerMileLabel = perMile(s.RevenueAmount, miles);
    t.trCostPerMileLabel = perMile(s.CostAmount, miles);
    return t;
}

JumpButtons TripRecap::buttons(const QString& position, bool endReached, bool beginningReached) {
    JumpButtons b;
    // The two tests are independent, so a trip that is both beginning and end disables all four
    // buttons.
    if (beginningReached || position == QLatin1String("first"))
        b.first = b.prior = false;
    if (endReached || position == QLatin1String("last"))
        b.next = b.last = false;
    return b;
}

std::optional<data::TripSummary> TripRecap::collect(data::TDBTools& tools, data::TzynDataModule& module,
                                                    std::int32_t tripListKey) {
    db::Table& trips = module.TripTable;
    // The dates below come from the current row, and so does the key when none is given, so a row
    // must exist. A caller passing tripListKey needs the table on that trip first, or the key is
    // collected over another trip's dates.
    if (!trips.active() || trips.isEmpty())
        return std::nullopt;
    const std::int32_t key =
        tripListKey > 0 ? tripListKey : static_cast<std::int32_t>(trips.field(QStringLiteral("TripKey")).asInt());
    data::TripSummary summary;
    bool found = false;
    tools.CollectTripSummary(key, summary, trips.field(QStringLiteral("StartDate")).asDate(),
                             trips.field(QStringLiteral("EndDate")).asDate(), found);
    if (!found)
        return std::nullopt;
    return summary;
}

QString TripRecap::tractorId(std::int32_t truckKey) {
    db::Query q(QStringLiteral("recapTractor"), data::zynAlias());
    q.setSql(QStringLiteral("select TruckID from \"%1\" where TruckKey = :key").arg(data::tables::Truck.aliased()));
    q.setParam(QStringLiteral("key"), db::Value(truckKey));
    q.open();
    // A key that matches no truck gives an empty string.
    const QString id = q.isEmpty() ? QString() : q.field(0).asString();
    q.close();
    return id;
}

}  // namespace ledgrix::entry
