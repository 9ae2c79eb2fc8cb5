/*
 * Prints a trip table report in which each trip drives a sub-report over an in-memory list of its
 * mileage lines. When the master moves to a trip, onMasterRow empties and refills m_miles; the
 * mileage band then prints those rows, and its afterPrint adds them to the totals in RunState. The
 * definition points at cursors owned by the form and captures the form itself, so the form must
 * outlive any definition it hands out.
 */
#include "reports/trips/qr_trip_analysis_form.h"

#include "data/data_module.h"
#include "platform/report/run_context.h"
#include "platform/report/dataset_cursor.h"
#include "reports/layout_names.h"
#include "reports/report_text.h"
#include "reports/trips/trip_analysis_mileage.h"

namespace ledgrix::reports::trips {

namespace {

using namespace layout_names;

// The four running totals of one generation, in whole miles.
struct RunState {
    Fixed tml, tme, ntml, ntme;
};

// Rounds halves away from zero, so 12.5 becomes 13 and -12.5 becomes -13. Rounding happens per
// line, before adding: two lines of 10.5 count as 11 + 11 = 22, not 21.
Fixed whole(const report::FieldValue& v) { return amountOf(v).rounded(0, ledgrix::Rounding::HalfAwayFromZero); }

}  // namespace

TqrTripAnalysisForm::TqrTripAnalysisForm(QObject* owner)
    : ReportForm(QStringLiteral("qrTripAnalysisForm"), owner),
      m_trips(data::zynDataModule().TripTable),
      m_miles(std::make_unique<report::MemoryCursor>(
          QStringList{QStringLiteral("StateID"), QStringLiteral("TaxableMilesLoaded"), QStringLiteral("TaxableMilesEmpty"),
                      QStringLiteral("NonTaxableMilesLoaded"), QStringLiteral("NonTaxableMilesEmpty")})) {}

TqrTripAnalysisForm::~TqrTripAnalysisForm() = default;

report::ReportDefinition TqrTripAnalysisForm::definition() {
    report::ReportDefinition def = namedDefinition(QStringLiteral("Trip Analysis Report"));
    def.data = &m_trips;

    Band header = standardHeader(def, QStringLiteral("Trip Analysis"));
    Band heads(QStringLiteral("columnHeads"), 26);
    const Font bold = Font::sans(8, true);
    heads.add(report::label({0, 0, 40, 11}, QStringLiteral("State"), bold));
    heads.add(report::label({45, 0, 150, 11}, QStringLiteral("Loaded - Tax.Miles - Empty"), bold, Align::Center));
    heads.add(report::label({200, 0, 150, 11}, QStringLiteral("Loaded - NonTax Miles - Empty"), bold, Align::Center));
    heads.add(report::label({0, 12, 40, 11}, QStringLiteral("by State"), bold));
    heads.add(report::label({360, 0, 60, 11}, QStringLiteral("For Tractor"), bold));
    heads.add(report::computedText(
                  {420, 0, 100, 11},
                  [](BandPrint& p) {
                      const report::FieldValue truck = p.value(QStringLiteral("TruckNo"));
                      // A TruckNo that does not hold an integer gives a null pointer here, and the
                      // tractor is then left blank instead of being looked up.
                      const auto* key = std::get_if<std::int64_t>(&truck);
                      return key ? data::zynDataModule().TruckKey2TruckId(static_cast<std::int32_t>(*key)) : QString();
                  },
                  Font::sans(8)),
              QStringLiteral("tractorId"));
    header.addChild(std::move(heads));
    def.pageHeader = std::move(header);

    report::SubDetail miles;
    miles.name = QStringLiteral("mileageSubDetail");
    // The definition gets a plain pointer; m_miles stays the owner.
    miles.data = m_miles.get();
    miles.onMasterRow = [this](report::RunContext& run) {
        // Clearing comes before the key check, so a trip without an integer key shows no lines
        // instead of those of the trip before it.
        m_miles->clear();
        const report::FieldValue trip = run.cursor()->value(QStringLiteral("TripKey"));
        const auto* key = std::get_if<std::int64_t>(&trip);
        if (!key)
            return;
        loadTripAnalysisMiles(*m_miles, *key);
    };
    miles.band = Band(QStringLiteral("mileageBand"), 12);
    miles.band.afterPrint = [](BandPrint& p) {
        // A line that was not printed must not count, so the totals cover printed lines only.
        if (!p.printed())
            return;
        RunState& s = p.run().state<RunState>();
        s.tml += whole(p.value(QStringLiteral("TaxableMilesLoaded")));
        s.tme += whole(p.value(QStringLiteral("TaxableMilesEmpty")));
        s.ntml += whole(p.value(QStringLiteral("NonTaxableMilesLoaded")));
        s.ntme += whole(p.value(QStringLiteral("NonTaxableMilesEmpty")));
    };
    const Font small = Font::sans(8);
    miles.band.add(report::dataField({0, 0, 40, 11}, QStringLiteral("StateID"), QString(), small));
    // The loaded and empty figures split the 150-wide span of their shared heading: 45 to 115 and
    // 125 to 195 here, 200 to 270 and 280 to 350 for the nontaxable pair.
    miles.band.add(report::dataField({45, 0, 70, 11}, QStringLiteral("TaxableMilesLoaded"), QStringLiteral("#,##0;;0"),
                                     small, Align::Right));
    miles.band.add(report::dataField({125, 0, 70, 11}, QStringLiteral("TaxableMilesEmpty"), QStringLiteral("#,##0;;0"),
                                     small, Align::Right));
    miles.band.add(report::dataField({200, 0, 70, 11}, QStringLiteral("NonTaxableMilesLoaded"),
                                     QStringLiteral("#,##0;;0"), small, Align::Right));
    miles.band.add(report::dataField({280, 0, 70, 11}, QStringLiteral("NonTaxableMilesEmpty"),
                                     QStringLiteral("#,##0;;0"), small, Align::Right));
    def.subDetails.push_back(std::move(miles));

    def.pageFooter = standardFooter(def, componentName());
    return def;
}

}  // namespace ledgrix::reports::trips
