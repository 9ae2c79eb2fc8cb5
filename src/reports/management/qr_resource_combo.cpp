/*
 * Lays out a landscape report of miles per pair of resources, grouped by the primary one, and
 * keeps its running sums while it prints. A detail line computes its figures from its own row and
 * afterwards adds them to the group sums; the group footer prints those, then folds the miles into
 * the report totals that the summary shows. The next group header clears the group sums, so this
 * order of header, lines and footer has to hold. Percentages take two paths: share keeps four
 * decimals for adding up, and percentOf rounds to one for printing.
 */
#include "reports/management/qr_resource_combo.h"

#include "data/data_module.h"
#include "data/utility_proc.h"
#include "platform/report/run_context.h"
#include "platform/text/number_mask.h"
#include "platform/ui/date_texts.h"
#include "reports/report_text.h"

namespace ledgrix::reports::management {

namespace {

using ledgrix::Fixed;
using report::Align;
using report::Band;
using report::BandPrint;
using report::Font;
using text::formatNumber;

const QString Miles = QStringLiteral("###,##0;;0");
const QString Percent = QStringLiteral("##0.0%;;0%");
const QString DriverNote = QStringLiteral(
    "For trips with multiple drivers the mileage will be overstated -- each driver will be given credit for the entire "
    "trip mileage");
const QString TrailerNote = QStringLiteral(
    "For trips with multiple trailers the mileage will be overstated -- each trailer will be given credit for the "
    "entire trip mileage");

// Travel has a group sum but no overall one: each share is taken of its own resource's miles, so
// shares of different resources have no common base to add up on.
struct RunState {
    QString lastKey;
    bool hasLast = false;
    Fixed groupLoaded, groupEmpty, groupTravel;
    Fixed allLoaded, allEmpty;
};

Fixed amount(const BandPrint& p, const char* field) { return amountOf(p.value(QString::fromLatin1(field))); }

// A missing percentage and a zero one read the same, 0%.
QString percentText(std::optional<Fixed> value) { return value ? formatNumber(Percent, *value) : QStringLiteral("0%"); }

// Percent at four decimals, for sums of shares.
std::optional<Fixed> share(Fixed part, Fixed whole) {
    // Without miles there is no share; callers print 0% or leave it out of their sum.
    if (whole.isZero())
        return std::nullopt;
    // Multiplying first keeps four decimals in the percentage: 1 of 3 gives 33.3333, where 0.3333
    // x 100 would give 33.33.
    return Fixed::divide(part * 100, whole, ledgrix::Rounding::HalfAwayFromZero);
}

// Column positions across a landscape page (long driver names beside tractor
// or trailer ids, then five figures): first resource, second resource, loaded,
// empty, total, deadhead, travel.
// The miles stand clear of "Deadhead %" by three blanks and more.
constexpr int ColFirst = 0, ColSecond = 198, ColLoaded = 396, ColEmpty = 459, ColTotal = 522, ColDeadhead = 594,
              ColTravel = 660, NumWidth = 64, NameWidth = ColSecond - ColFirst - 4;

Font sans(double size, bool bold = false) { return Font::sans(size, bold); }

void number(Band& band, int x, const QString& name, std::function<QString(BandPrint&)> text, bool bold = false) {
    band.add(report::computedText({x, 0, NumWidth, 12}, std::move(text), sans(9, bold), Align::Right), name);
}

}  // namespace

// The printable form of share, at the one decimal the Percent mask shows. It is not meant for
// adding up: three thirds rounded here come to 33.3 x 3 = 99.9, while the shares themselves come
// to 99.9999.
std::optional<Fixed> percentOf(Fixed part, Fixed whole) {
    const std::optional<Fixed> s = share(part, whole);
    return s ? std::optional<Fixed>(s->rounded(1, ledgrix::Rounding::HalfAwayFromZero)) : std::nullopt;
}

// Keeps its own copy of the captions and puts the cursor on the data module's shared work table,
// whose rows must already be those of the combination and dates named in the captions.
TqrResourceCombo::TqrResourceCombo(ResourceComboCaptions captions, QObject* owner)
    : ReportForm(QStringLiteral("qrResourceCombo"), owner),
      m_captions(captions),
      m_rows(data::zynDataModule().repTempTable) {}

TqrResourceCombo::~TqrResourceCombo() = default;

report::ReportDefinition TqrResourceCombo::definition() {
    report::ReportDefinition def;
    def.name = componentName();
    def.caption = QStringLiteral("Resource Combination Report");
    // A plain pointer to a member: this report object must stay alive as long as the definition is
    // in use.
    def.data = &m_rows;
    // Has to precede contentWidth(), because the rules, the last column and the notes below are
    // laid out to the landscape width.
    def.options.page.orientation = report::Orientation::Landscape;
    const int width = def.contentWidth();
    const ResourceCombination combination = m_captions.combination;

    // Report start: the previous display key and the whole-report totals.
    def.onStart = [](report::RunContext& run) { run.state<RunState>() = RunState{}; };

    def.pageHeader = standardHeader(def, QStringLiteral("Resource Combination Report"),
                                    {QStringLiteral("for ") + combinationCaption(combination) + QStringLiteral(" Combinations"),
                                     ui::longDate(m_captions.start) + QStringLiteral(" to ") + ui::longDate(m_captions.end)});

    // One group per primary resource, headed by the column headings.
    report::Group group;
    group.name = QStringLiteral("QRGroup1");
    // The group follows Resource1Key, while the lines print Resource1SKey and the heading prints
    // Resource1; changing one of these fields doesn't change the others.
    group.field = QStringLiteral("Resource1Key");
    group.header = Band(QStringLiteral("QRGroup1"), 30);
    // Stacks two label lines and keeps their names distinct by suffix. It writes into group
    // through a reference, so it can't be used once group has been moved into def.
    const auto heading = [&group](int x, int w, const QString& upper, const QString& lower, Align align,
                                  const QString& name) {
        group.header.add(report::label({x, 4, w, 12}, upper, sans(9, true), align), name + QStringLiteral("Upper"));
        group.header.add(report::label({x, 16, w, 12}, lower, sans(9, true), align), name + QStringLiteral("Lower"));
    };
    // The captions of the two resource columns are read from the current row, so they follow what
    // the work table holds.
    group.header.add(report::computedText({ColFirst, 16, NameWidth, 12},
                                          [](BandPrint& p) {
                                              return data::TUtilityProcForm::ProperCase(
                                                  p.text(QStringLiteral("Resource1")).trimmed());
                                          },
                                          sans(9, true)),
                     QStringLiteral("resource1Caption"));
    group.header.add(report::computedText({ColSecond, 16, NameWidth, 12},
                                          [](BandPrint& p) {
                                              return data::TUtilityProcForm::ProperCase(
                                                  p.text(QStringLiteral("Resource2")).trimmed());
                                          },
                                          sans(9, true)),
                     QStringLiteral("resource2Caption"));
    heading(ColLoaded, NumWidth, QStringLiteral("Miles"), QStringLiteral("Loaded"), Align::Right, QStringLiteral("loaded"));
    heading(ColEmpty, NumWidth, QStringLiteral("Miles"), QStringLiteral("Empty"), Align::Right, QStringLiteral("empty"));
    heading(ColTotal, NumWidth, QStringLiteral("Total"), QStringLiteral("Miles"), Align::Right, QStringLiteral("total"));
    // A single line, placed at the lower height so that it stands level with the second lines of
    // its neighbours.
    group.header.add(report::label({ColDeadhead, 16, NumWidth, 12}, QStringLiteral("Deadhead %"), sans(9, true), Align::Right),
                     QStringLiteral("deadheadCaption"));
    heading(ColTravel, width - ColTravel, QStringLiteral("% of Total"), QStringLiteral("Travel"), Align::Right,
            QStringLiteral("travel"));
    // Needed before the group's first line, or the previous resource's miles would count again in
    // this footer and then in the report totals.
    group.header.beforePrint = [](BandPrint& p) {
        RunState& s = p.run().state<RunState>();
        s.groupLoaded = s.groupEmpty = s.groupTravel = Fixed();
    };

    Band footer(QStringLiteral("dataFooter"), 18);
    footer.add(report::hRule(ColLoaded, 1, width - ColLoaded));
    // Takes a pointer to member, so that one callback body serves both sums. The value is read
    // when the footer prints, not when the layout is built.
    const auto groupValue = [](Fixed RunState::*member) {
        return [member](BandPrint& p) { return formatNumber(Miles, p.run().state<RunState>().*member); };
    };
    footer.items.push_back(report::computedText({ColLoaded, 4, NumWidth, 12}, groupValue(&RunState::groupLoaded), sans(9, true), Align::Right));
    // back() is the item just pushed, so the name must be set before another item is added.
    footer.items.back().name = QStringLiteral("groupLoaded");
    footer.items.push_back(report::computedText({ColEmpty, 4, NumWidth, 12}, groupValue(&RunState::groupEmpty), sans(9, true), Align::Right));
    footer.items.back().name = QStringLiteral("groupEmpty");
    footer.add(report::computedText({ColTotal, 4, NumWidth, 12},
                                    [](BandPrint& p) {
                                        const RunState& s = p.run().state<RunState>();
                                        return formatNumber(Miles, s.groupLoaded + s.groupEmpty);
                                    },
                                    sans(9, true), Align::Right),
               QStringLiteral("groupTotal"));
    footer.add(report::computedText({ColDeadhead, 4, NumWidth, 12},
                                    [](BandPrint& p) {
                                        const RunState& s = p.run().state<RunState>();
                                        // Worked out from the sums, not averaged over the lines:
                                        // pairs with 90 loaded and 10 empty (10.0%) and with 10
                                        // and 10 (50.0%) give 20 of 120 miles, 16.7%, where the
                                        // average would say 30.0%.
                                        return percentText(percentOf(s.groupEmpty, s.groupLoaded + s.groupEmpty));
                                    },
                                    sans(9, true), Align::Right),
               QStringLiteral("groupDeadhead"));
    footer.add(report::computedText({ColTravel, 4, width - ColTravel, 12},
                                    [](BandPrint& p) {
                                        // The sum of the four-decimal shares, not a fresh
                                        // division, since RunState doesn't keep the resource's own
                                        // miles. It comes to about 100% when the pairs' miles add
                                        // up to Resource1Miles.
                                        return formatNumber(Percent, p.run().state<RunState>().groupTravel);
                                    },
                                    sans(9, true), Align::Right),
               QStringLiteral("groupTravel"));
    // Must run once per group and before the next header clears the group sums, or the summary
    // would double or miss this resource's miles.
    footer.afterPrint = [](BandPrint& p) {
        RunState& s = p.run().state<RunState>();
        s.allLoaded += s.groupLoaded;
        s.allEmpty += s.groupEmpty;
    };
    group.footer = std::move(footer);
    def.groups.push_back(std::move(group));

    // One line per pair.
    Band detail(QStringLiteral("QRSubDetail1"), 12);
    detail.add(report::computedText({ColFirst, 0, NameWidth, 12},
                                    [](BandPrint& p) {
                                        // This text callback changes state: it remembers the key,
                                        // so asking it twice for the same line would return a
                                        // blank the second time. Keys A, A, B print as A, blank,
                                        // B.
                                        RunState& s = p.run().state<RunState>();
                                        const QString key = p.text(QStringLiteral("Resource1SKey"));
                                        const bool repeated = s.hasLast && s.lastKey == key;
                                        s.lastKey = key;
                                        s.hasLast = true;
                                        return repeated ? QString() : key;
                                    },
                                    sans(9)),
               QStringLiteral("resource1"));
    detail.add(report::dataField({ColSecond, 0, NameWidth, 12}, QStringLiteral("Resource2Skey"), {}, sans(9)),
               QStringLiteral("resource2"));
    number(detail, ColLoaded, QStringLiteral("loaded"), [](BandPrint& p) { return formatNumber(Miles, amount(p, "Resource2MilesLoaded")); });
    number(detail, ColEmpty, QStringLiteral("empty"), [](BandPrint& p) { return formatNumber(Miles, amount(p, "Resource2MilesEmpty")); });
    number(detail, ColTotal, QStringLiteral("total"), [](BandPrint& p) {
        return formatNumber(Miles, amount(p, "Resource2MilesLoaded") + amount(p, "Resource2MilesEmpty"));
    });
    number(detail, ColDeadhead, QStringLiteral("deadhead"), [](BandPrint& p) {
        // 75 loaded and 25 empty miles give 25 x 100 / 100 = 25.0%; a line without miles shows 0%.
        const Fixed empty = amount(p, "Resource2MilesEmpty");
        return percentText(percentOf(empty, amount(p, "Resource2MilesLoaded") + empty));
    });
    detail.add(report::computedText({ColTravel, 0, width - ColTravel, 12},
                                    [](BandPrint& p) {
                                        // Measures the pair against the primary resource's
                                        // mileage, which the row itself carries: 300 of 1200 miles
                                        // is 25.0%.
                                        const Fixed total = amount(p, "Resource2MilesLoaded") + amount(p, "Resource2MilesEmpty");
                                        return percentText(percentOf(total, amount(p, "Resource1Miles")));
                                    },
                                    sans(9), Align::Right),
               QStringLiteral("travel"));
    detail.afterPrint = [](BandPrint& p) {
        RunState& s = p.run().state<RunState>();
        const Fixed loaded = amount(p, "Resource2MilesLoaded");
        const Fixed empty = amount(p, "Resource2MilesEmpty");
        s.groupLoaded += loaded;
        s.groupEmpty += empty;
        // Uses share instead of percentOf, so that rounding to one decimal doesn't build up over
        // the lines. A row whose Resource1Miles is zero still adds its miles above, but no share.
        if (const std::optional<Fixed> travel = share(loaded + empty, amount(p, "Resource1Miles")))
            s.groupTravel += *travel;
    };
    def.detail = std::move(detail);

    // The totals of every group and the notes.
    const bool driverNote = combination.primary == ResourceKind::Driver || combination.second == ResourceKind::Driver;
    // True only when both notes print, that is when a driver and a trailer are combined, in either
    // order.
    const bool lineBreakAfterDriverNote =
        driverNote && (combination.primary == ResourceKind::Trailer || combination.second == ResourceKind::Trailer);
    const bool trailerNote = combination.primary == ResourceKind::Trailer || combination.second == ResourceKind::Trailer;
    Band summary(QStringLiteral("QRBand1"), 60);
    summary.add(report::hRule(ColLoaded, 1, width - ColLoaded));
    summary.add(report::label({ColFirst, 4, 250, 12}, QStringLiteral("Totals for all Resources"), sans(9, true)),
                QStringLiteral("totalsCaption"));
    // Adapts a function of RunState to the callback the items take. The closure owns the function,
    // so it stays valid after this method returns.
    const auto all = [](std::function<QString(const RunState&)> text) {
        return [text = std::move(text)](BandPrint& p) { return text(p.run().state<RunState>()); };
    };
    summary.add(report::computedText({ColLoaded, 4, NumWidth, 12}, all([](const RunState& s) { return formatNumber(Miles, s.allLoaded); }),
                                     sans(9, true), Align::Right),
                QStringLiteral("allLoaded"));
    summary.add(report::computedText({ColEmpty, 4, NumWidth, 12}, all([](const RunState& s) { return formatNumber(Miles, s.allEmpty); }),
                                     sans(9, true), Align::Right),
                QStringLiteral("allEmpty"));
    summary.add(report::computedText({ColTotal, 4, NumWidth, 12},
                                     all([](const RunState& s) { return formatNumber(Miles, s.allLoaded + s.allEmpty); }),
                                     sans(9, true), Align::Right),
                QStringLiteral("allTotal"));
    summary.add(report::computedText({ColDeadhead, 4, NumWidth, 12},
                                     all([](const RunState& s) {
                                         // Taken from the report's sums, so that a resource weighs
                                         // in by its miles and not as one among equals.
                                         return percentText(percentOf(s.allEmpty, s.allLoaded + s.allEmpty));
                                     }),
                                     sans(9, true), Align::Right),
                QStringLiteral("allDeadhead"));
    // The label is added even when its text is empty, so the named item exists whichever
    // combination is printed.
    report::Item driverText = report::label({ColFirst, 22, width, 12},
                                            driverNote ? DriverNote + (lineBreakAfterDriverNote ? QStringLiteral("\r\n") : QString())
                                                       : QString(),
                                            sans(8));
    summary.add(driverText, QStringLiteral("driverNote"));
    summary.add(report::label({ColFirst, 40, width, 12}, trailerNote ? TrailerNote : QString(), sans(8)),
                QStringLiteral("trailerNote"));
    def.summary = std::move(summary);

    def.pageFooter = standardFooter(def, componentName(), report::PageNumberCaption::PageColon);
    return def;
}

}  // namespace ledgrix::reports::management
