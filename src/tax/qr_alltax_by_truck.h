#pragma once
// The all-state tax report by tractor: the lines of the tractor calculation
// that belongs to the chosen IFTA set, one page group per selected tractor with
// its own totals, and a page of report totals. The lines are read before the
// pages are built (Print reads them with the set, in one read transaction). By default the fuel tax is the
// one the tractor calculation stored; with the tractor's own miles per gallon
// the taxable gallons and the fuel tax are worked out again at print time.

#include "platform/core/fixed.h"
#include "platform/report/cursor.h"
#include "tax/qr_all_tax.h"
#include "tax/tax_rounding.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

namespace ledgrix::tax {

extern const QString NoTractorCalculationText;  // "There is not a tractor calculation record ..."
extern const QString TractorMPGWarningText;      // "Note: When Using tractor MPG ..."

// The TruckCalculationID of the tractor calculation made with the IFTA set.
std::optional<std::int32_t> truckCalculationOf(std::int32_t taxCalculationId);

// Each tractor's miles per gallon over its lines of the tractor calculation
// that are not surcharge lines: miles / gallons (each line's fuel rounded half
// up to hundredths) to four decimals, then half up to hundredths; 0 when the
// gallons are not above zero.
struct TractorMPGEntry {
    std::int32_t TruckKey = 0;
    ledgrix::Fixed MPG;
};
struct TractorMPGTable {
    std::vector<TractorMPGEntry> entries;
    // The MPG of the first entry with that key; 0 when there is none.
    ledgrix::Fixed truckMPG(std::int32_t truckKey) const;
};
ledgrix::Fixed tractorMPG(std::int32_t truckCalculationId, std::int32_t truckKey);

struct AllTaxByTruckChoice {
    AllTaxReportChoice base;
    bool useTruckMPG = false;         // "Use Tractor MPG"
    std::int32_t TruckCalcId = 0;
    QStringList truckIds;             // the selected tractors
    tax::TractorMPGTable TractorMPGTable;  // filled with useTruckMPG
};

// One line of the tractor calculation as stored.
struct TruckTaxLine {
    std::int32_t TruckKey = 0;
    QString TruckId;
    QString TaxType;
    QString StateId;
    QString StateName;
    QString TaxWhichMilesFuel;
    ledgrix::Fixed TaxableMilesLoaded, TaxableMilesEmpty, NonTaxableMilesLoaded, NonTaxableMilesEmpty;
    ledgrix::Fixed TaxableGallons, FuelQuantity;
    // As stored: the rates with their five decimals, the taxes with their own.
    Rate TaxRate, WDTRate;
    ExactAmount IFTAFuelTax, FuelSurchargeTax, WeightDistanceTax;
};
std::vector<TruckTaxLine> readTruckTaxLines(const AllTaxByTruckChoice& choice);

// The printed figures of one line.
struct TruckTaxFigures {
    bool surcharge = false;
    ledgrix::Fixed totalMiles, taxableMiles, taxableGallons, taxPaidGallons, netTaxableGallons;
    ledgrix::Fixed fuelTax, mileageTax, totalDue;
};
// `mpg` is the tractor's MPG when tractor MPG is in use, nullopt otherwise.
TruckTaxFigures truckTaxFigures(const TruckTaxLine& line, std::optional<ledgrix::Fixed> mpg);

class TqrAlltaxByTruck final : public reports::ReportForm {
public:
    // Reads the tractors' lines now.
    explicit TqrAlltaxByTruck(AllTaxByTruckChoice choice, QObject* owner = nullptr);
    // Prints `lines`, read for `choice`.
    TqrAlltaxByTruck(AllTaxByTruckChoice choice, std::vector<TruckTaxLine> lines, QObject* owner = nullptr);
    ~TqrAlltaxByTruck() override;
    report::ReportDefinition definition() override;

private:
    AllTaxByTruckChoice m_choice;
    std::vector<TruckTaxLine> m_lines;
    report::MemoryCursor m_rows;  // per line: its tractor and its place in m_lines
};

}  // namespace ledgrix::tax
