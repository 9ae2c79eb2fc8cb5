#pragma once
// The IFTA quarterly report's data and figures, without widgets: the
// unposted quarterly sets it offers, the chosen set read with bound SQL
// (header, group, company, lines with their jurisdictions, non-IFTA totals),
// and the printed texts of every line and of the summary.
//
// Amounts are four-decimal fixed-point values. Texts follow the report's
// masks, each through TUtilityProcForm.ParenAround: a blank before and after
// a value of zero or more, a negative value's absolute value in parentheses.

#include "platform/core/date.h"
#include "platform/core/fixed.h"
#include "tax/tax_rounding.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace ledgrix::db {
class Database;
}

namespace ledgrix::tax {

extern const QString NoIftaCalculationsText;  // "There are no IFTA tax calculations to display"
extern const QString NoTaxCalcRecordText;     // "Unable to locate Tax Calculation record"
extern const QString OptionsNoteText;         // "Note:  Changing these options here affects only ..."
extern const QString MissingStateText;         // "Unable to position to state record for state "
// The set the list offered was posted by another user since: nothing is printed.
QString SetPostedMeanwhileText(std::int32_t id);

// The set's header row of taxid.db.
struct IftaSetHeader {
    std::int32_t TaxCalculationID = 0;
    ledgrix::Date CalculationDate;
    std::int64_t TaxPeriodNumber = 0;
    std::int64_t TaxYear = 0;
    ledgrix::Date StartDate, EndDate;
    QString CalculationType;  // "F" fleet, "G" group
    QString PeriodType;       // "Q", "M"
    ledgrix::Fixed IFTATotalMiles, IFTATotalGallons, FleetMPG;
    bool Posted = false;      // moved to the history (its lines are gone from taxcalculation.db)
};

// The company row as the header prints it.
struct IftaCompany {
    QString Name, Address1, Address2, City, State, Zip, IFTANumber;
    bool ReportFullStateName = false;
    bool ReportFuelType = false;
};

// One line of the set (taxcalculation.db) with its jurisdiction.
struct IftaSetLine {
    QString StateId;
    QString TaxType;  // "S" surcharge line
    ledgrix::Fixed TaxableMilesLoaded, TaxableMilesEmpty, NonTaxableMilesLoaded, NonTaxableMilesEmpty;
    ledgrix::Fixed TaxableGallons, FuelQuantity, TaxRate;
    ExactAmount IFTAFuelTax, FuelSurchargeTax;  // as stored; print rounded once to cents
    bool stateFound = false;     // the jurisdiction has a zynState.db row
    QString IFTAEntity;          // "Y" member, "N" not
    QString TaxWhichMilesFuel;   // "A": all miles are taxable for fuel tax
    QString StateName;           // from States.db

    bool isSurcharge() const { return TaxType == QLatin1String("S"); }
    // Members as the calculation counts them: every jurisdiction not marked "N".
    bool isIftaMember() const { return IFTAEntity != QLatin1String("N"); }
};

struct IftaReportData {
    IftaSetHeader header;
    IftaCompany company;
    bool GroupReport = false;
    QString ReportGroupCode;
    ledgrix::Fixed NonIFTAMiles, NonIFTAGallons;
    std::vector<IftaSetLine> lines;  // in idxSortOrder order (SortOrder, SeqNo)
};

// Reads the set of `id` (and `calculationDate`) in one read transaction, so
// that every figure comes from one moment; nullopt when taxid.db has no such row.
std::optional<IftaReportData> readIftaReportData(db::Database& db, std::int32_t id, ledgrix::Date calculationDate);

// The figures of one fuel-tax line.
struct IftaLineFigures {
    ledgrix::Fixed totalMiles, taxableMiles, taxableGallons, taxPaidGallons, netTaxableGallons, tax;
    bool taxPaidCounts = false;  // the tax-paid gallons round to a whole number other than zero
};
IftaLineFigures iftaLineFigures(const IftaSetLine& line);

// What the report prints, line by line and in the summary.
struct IftaPrintedLine {
    bool surcharge = false;
    QString state, rate, totalMiles, taxMiles, taxableGallons, taxPaidGallons, netGallons, taxDue, totalDue;
};

struct IftaReportOptions {
    bool fullStateName = false;
    QString previousQuarterBalance = QStringLiteral("0.00");  // the text of the balance box
};

// The company's report defaults: full state names, fuel type column.
struct IftaReportDefaults {
    bool fullStateName = false;
    bool fuelType = false;
};
IftaReportDefaults readIftaReportDefaults();

// The balance box's text as an amount: blank is 0, group separators are
// allowed ("1,234.50", "-150"); nullopt for text that is no number ("abc").
std::optional<ledgrix::Fixed> balanceFromText(const QString& text);

struct IftaReportTexts {
    // page header
    QString reportBy, groupCaption, groupCode, iftaNumber;
    QString name, address1, address2, address3;
    QString quarterText, totalMiles, totalGallons, fleetMpg;
    // lines that print
    std::vector<IftaPrintedLine> lines;
    // summary
    QString nonIftaMiles, nonIftaGallons;
    QString totalLineMiles, totalLineTaxMiles, totalLineTaxPaid, totalTax;
    QString balance, remittance, credit;
    QString calculationNumber, periodWord, periodNumber, startDate, endDate;
    // totals behind the texts
    ledgrix::Fixed taxTotal, milesTotal, taxableMilesTotal, taxPaidTotal, amount;
};

// Works out every printed text. A line whose jurisdiction is missing from
// zynState.db shows its error box (once per call) and is left out.
IftaReportTexts buildIftaReportTexts(const IftaReportData& data, const IftaReportOptions& options);

}  // namespace ledgrix::tax
