// Generation through the page model: which band printed where, with which
// text, on which page.
#include "platform/report/report_generator.h"
#include "platform/report/run_context.h"
#include "platform/report/standard_bands.h"
#include "platform/ui/app_services.h"

#include "support/qt_printers.h"

#include <gtest/gtest.h>

#include <QDateTime>

namespace ledgrix::report {
namespace {

using Rows = std::vector<MemoryCursor::Row>;

// The text is decoded as UTF-8 and becomes the QString alternative of FieldValue, so one row can
// mix t() text with std::int64_t, Fixed or Date values.
FieldValue t(const char* text) { return QString::fromUtf8(text); }

// The band gets a single text item whose callback is evaluated when the band prints, so each
// outline entry carries the text of the row current at that moment. The band height is set apart
// from the 12-high item, which lets a test enlarge a band to force a page break. Whatever the
// callback captures by reference must outlive the generation.
Band textBand(const QString& name, int height, std::function<QString(BandPrint&)> text) {
    Band band(name, height);
    band.add(computedText({0, 0, 300, 12}, std::move(text)));
    return band;
}

// A report whose page header shows the row it sees ("top: <name>", or
// "top: end" once the data is exhausted) and whose footer shows the page.
// Paper 792 high, margins 36: the body ends at 736, where the footer sits.
ReportDefinition framedReport(Cursor* data) {
    ReportDefinition report;
    report.name = QStringLiteral("qrTest");
    // The definition keeps only a pointer, so the cursor has to stay alive as long as reports are
    // generated from this definition.
    report.data = data;
    report.pageHeader = textBand(QStringLiteral("pageHeader"), 20, [](BandPrint& p) {
        // atEnd() is asked first, so the field is read only while the run still has a row to show.
        // A page started after the last row prints "top: end" instead.
        return p.run().atEnd() ? QStringLiteral("top: end") : QStringLiteral("top: ") + p.text(QStringLiteral("name"));
    });
    report.pageFooter = textBand(QStringLiteral("pageFooter"), 20, [](BandPrint& p) {
        return QStringLiteral("Page ") + QString::number(p.pageNumber());
    });
    report.detail = textBand(QStringLiteral("detail"), 12, [](BandPrint& p) { return p.text(QStringLiteral("name")); });
    return report;
}

// A fixed print time keeps bands that show the date or time the same on every run.
GenerateOptions fixedClock() {
    GenerateOptions options;
    options.printedAt = QDateTime(QDate(2026, 3, 14), QTime(15, 4, 5));
    return options;
}

// Each outline entry reads page number, band kind, band name, "@" with the band's top edge, then
// the printed texts joined by " | ". Comparing whole outlines checks order, position, page and
// content in one step.
QStringList generateOutline(const ReportDefinition& report) {
    return generateReport(report, fixedClock())->outline();
}

// The header reads its row when the group opens and the footer reads the last row of the group.
// Putting the name field in the footer therefore shows which row the engine made current for it.
Group regionGroup(bool newPage = false) {
    Group group;
    group.name = QStringLiteral("region");
    group.field = QStringLiteral("region");
    group.options.newPage = newPage;
    group.header = textBand(QStringLiteral("regionHeader"), 14, [](BandPrint& p) {
        // A reprint is the header shown again on a continuation page. The suffix makes it
        // distinguishable from the header that opened the group.
        return QStringLiteral("Region ") + p.text(QStringLiteral("region")) +
               (p.isReprint() ? QStringLiteral(" (continued)") : QString());
    });
    group.footer = textBand(QStringLiteral("regionFooter"), 14, [](BandPrint& p) {
        return p.text(QStringLiteral("region")) + QStringLiteral(" ends at ") + p.text(QStringLiteral("name"));
    });
    return group;
}

// Group order in the definition is nesting order: region is outer, city inner. Headers open from
// the outside in and footers close from the inside out, each footer before the next group's
// header.
TEST(ReportGenerator, NestedGroupsPrintHeadersOnChangeAndFootersOnTheGroupsLastRow) {
    MemoryCursor data({"region", "city", "name"}, Rows{{t("R1"), t("C1"), t("a")},
                                                       {t("R1"), t("C1"), t("b")},
                                                       {t("R1"), t("C2"), t("c")},
                                                       {t("R2"), t("C3"), t("d")}});
    ReportDefinition report = framedReport(&data);
    report.groups.push_back(regionGroup());
    Group city;
    // This group has no name, only a field. The change of that field's value is what closes one
    // city and opens the next.
    city.field = QStringLiteral("city");
    city.header = textBand(QStringLiteral("cityHeader"), 14,
                           [](BandPrint& p) { return QStringLiteral("City ") + p.text(QStringLiteral("city")); });
    city.footer = textBand(QStringLiteral("cityFooter"), 14, [](BandPrint& p) {
        return p.text(QStringLiteral("city")) + QStringLiteral(" ends at ") + p.text(QStringLiteral("name"));
    });
    report.groups.push_back(city);
    // The summary runs after the last row, yet rowNumber() still gives 4 and the name field still
    // reads "d", so totals can refer to the last row.
    report.summary = textBand(QStringLiteral("summary"), 14, [](BandPrint& p) {
        return QStringLiteral("%1 rows, last %2").arg(p.run().rowNumber()).arg(p.text(QStringLiteral("name")));
    });

    // Each top edge is the previous one plus the previous band's height: 36 + 20 = 56, 56 + 14 =
    // 70, 70 + 14 = 84, then 12 for each detail. At the change from R1 to R2 both footers print,
    // at 148 and 162, before the new headers at 176 and 190.
    EXPECT_EQ(generateOutline(report), (QStringList{
        "1 PageHeader pageHeader @36: top: a",
        "1 GroupHeader regionHeader @56: Region R1",
        "1 GroupHeader cityHeader @70: City C1",
        "1 Detail detail @84: a",
        "1 Detail detail @96: b",
        "1 GroupFooter cityFooter @108: C1 ends at b",
        "1 GroupHeader cityHeader @122: City C2",
        "1 Detail detail @136: c",
        "1 GroupFooter cityFooter @148: C2 ends at c",
        "1 GroupFooter regionFooter @162: R1 ends at c",
        "1 GroupHeader regionHeader @176: Region R2",
        "1 GroupHeader cityHeader @190: City C3",
        "1 Detail detail @204: d",
        "1 GroupFooter cityFooter @216: C3 ends at d",
        "1 GroupFooter regionFooter @230: R2 ends at d",
        "1 Summary summary @244: 4 rows, last d",
        "1 PageFooter pageFooter @736: Page 1",
    }));
}

TEST(ReportGenerator, GroupOnNewPageStartsEachGroupButTheFirstOnAFreshPage) {
    MemoryCursor data({"region", "name"}, Rows{{t("R1"), t("a")}, {t("R1"), t("b")}, {t("R2"), t("c")}});
    ReportDefinition report = framedReport(&data);
    // With newPage set, the first group stays under the page header it already has, because
    // breaking there would leave an empty first page. The R2 group breaks although page 1 has
    // plenty of room, since its last band ends at 94 + 14 = 108.
    report.groups.push_back(regionGroup(true));

    // Page 2's header reads "top: c" because the break belongs to the R2 group, whose first row is
    // already current when the page starts.
    EXPECT_EQ(generateOutline(report), (QStringList{
        "1 PageHeader pageHeader @36: top: a",
        "1 GroupHeader regionHeader @56: Region R1",
        "1 Detail detail @70: a",
        "1 Detail detail @82: b",
        "1 GroupFooter regionFooter @94: R1 ends at b",
        "1 PageFooter pageFooter @736: Page 1",
        "2 PageHeader pageHeader @36: top: c",
        "2 GroupHeader regionHeader @56: Region R2",
        "2 Detail detail @70: c",
        "2 GroupFooter regionFooter @82: R2 ends at c",
        "2 PageFooter pageFooter @736: Page 2",
    }));
}

TEST(ReportGenerator, GroupFooterThatOverflowsStartsAPageWhoseHeaderSeesTheGroupsLastRow) {
    MemoryCursor data({"region", "name"}, Rows{{t("R1"), t("a")}, {t("R1"), t("b")}, {t("R2"), t("c")}});
    ReportDefinition report = framedReport(&data);
    // The heights are chosen so that a footer cannot fit. After two details the position is 70 +
    // 200 + 200 = 470, and 470 + 300 = 770 passes the body end at 736.
    report.detail->height = 200;
    report.groups.push_back(regionGroup());
    report.groups[0].footer->height = 300;

    // On page 2 the header still sees "b", the row the pending footer belongs to, not "c", the row
    // that follows. R2 then starts at 56 + 300 = 356 and its detail ends at 570, so its footer
    // overflows as well. By then the data is exhausted: the page header prints "top: end" while
    // the footer still reads row "c".
    EXPECT_EQ(generateOutline(report), (QStringList{
        "1 PageHeader pageHeader @36: top: a",
        "1 GroupHeader regionHeader @56: Region R1",
        "1 Detail detail @70: a",
        "1 Detail detail @270: b",
        "1 PageFooter pageFooter @736: Page 1",
        "2 PageHeader pageHeader @36: top: b",
        "2 GroupFooter regionFooter @56: R1 ends at b",
        "2 GroupHeader regionHeader @356: Region R2",
        "2 Detail detail @370: c",
        "2 PageFooter pageFooter @736: Page 2",
        "3 PageHeader pageHeader @36: top: end",
        "3 GroupFooter regionFooter @56: R2 ends at c",
        "3 PageFooter pageFooter @736: Page 3",
    }));
}

// Suppression applies to the band itself. A child decides through printWhenParentSuppressed
// whether it follows, and by default it prints anyway.
TEST(ReportGenerator, SuppressedBandStillPrintsItsChildUnlessTheChildSaysOtherwise) {
    MemoryCursor data({"name", "amount"}, Rows{{t("a"), std::int64_t{5}}, {t("b"), std::int64_t{-1}},
                                               {t("c"), std::int64_t{3}}});
    ReportDefinition report = framedReport(&data);
    QStringList afterPrint;
    report.detail->beforePrint = [](BandPrint& p) {
        // std::get throws if the field holds another type, so the amounts in the rows have to be
        // std::int64_t, not plain int.
        if (std::get<std::int64_t>(p.value(QStringLiteral("amount"))) < 0)
            p.suppress();
    };
    // The afterPrint handler runs for a suppressed band too, with printed() giving false, so a
    // handler that counts or totals has to check it.
    report.detail->afterPrint = [&afterPrint](BandPrint& p) {
        afterPrint << p.text(QStringLiteral("name")) + (p.printed() ? QStringLiteral(" printed") : QStringLiteral(" suppressed"));
    };
    report.detail->addChild(textBand(QStringLiteral("note"), 10, [](BandPrint& p) {
        return QStringLiteral("note ") + p.text(QStringLiteral("name"));
    }));
    Band onlyWithParent = textBand(QStringLiteral("withParent"), 10, [](BandPrint& p) {
        return QStringLiteral("with ") + p.text(QStringLiteral("name"));
    });
    // The flag must be set before addChild, because the band is handed over by value and later
    // changes to this local would not reach the report.
    onlyWithParent.printWhenParentSuppressed = false;
    report.detail->addChild(onlyWithParent);

    // Row "b" takes no height of its own: its note sits at 88, right where the children of "a"
    // ended (78 + 10), and "c" follows at 98.
    EXPECT_EQ(generateOutline(report), (QStringList{
        "1 PageHeader pageHeader @36: top: a",
        "1 Detail detail @56: a",
        "1 Child note @68: note a",
        "1 Child withParent @78: with a",
        "1 Child note @88: note b",
        "1 Detail detail @98: c",
        "1 Child note @110: note c",
        "1 Child withParent @120: with c",
        "1 PageFooter pageFooter @736: Page 1",
    }));
    EXPECT_EQ(afterPrint, (QStringList{"a printed", "b suppressed", "c printed"}));
}

// The rows are named r1 to r7, one field each, so an outline shows at once which row opened a
// page.
Rows sevenRows() {
    Rows rows;
    for (int i = 1; i <= 7; ++i)
        rows.push_back({QStringLiteral("r%1").arg(i)});
    return rows;
}

// A fourth row would need 656 + 200 = 856, past the body end at 736, so seven rows make pages of
// 3, 3 and 1. The page header is printed after the cursor has moved to the row that caused the
// break, hence "top: r4" and "top: r7".
TEST(ReportGenerator, OverflowRepeatsPageHeaderAndFooterAndTheHeaderSeesTheRowAtTheTop) {
    MemoryCursor data({"name"}, sevenRows());
    ReportDefinition report = framedReport(&data);
    report.detail->height = 200;  // three rows a page: 56, 256, 456
    report.summary = textBand(QStringLiteral("summary"), 40, [](BandPrint&) { return QStringLiteral("Totals"); });

    EXPECT_EQ(generateOutline(report), (QStringList{
        "1 PageHeader pageHeader @36: top: r1",
        "1 Detail detail @56: r1",
        "1 Detail detail @256: r2",
        "1 Detail detail @456: r3",
        "1 PageFooter pageFooter @736: Page 1",
        "2 PageHeader pageHeader @36: top: r4",
        "2 Detail detail @56: r4",
        "2 Detail detail @256: r5",
        "2 Detail detail @456: r6",
        "2 PageFooter pageFooter @736: Page 2",
        "3 PageHeader pageHeader @36: top: r7",
        "3 Detail detail @56: r7",
        "3 Summary summary @256: Totals",
        "3 PageFooter pageFooter @736: Page 3",
    }));
}

TEST(ReportGenerator, SummaryOnNewPageGetsAPageOfItsOwnWithTheCursorAtTheEnd) {
    MemoryCursor data({"name"}, Rows{{t("a")}, {t("b")}});
    ReportDefinition report = framedReport(&data);
    // The two rows end at 94, so the summary would fit on page 1, and only this option moves it.
    report.options.summaryOnNewPage = true;
    // Column captions only while rows remain: none on the summary's page.
    report.columnHeader = textBand(QStringLiteral("columnHeader"), 14, [](BandPrint&) { return QStringLiteral("Name"); });
    report.columnHeader->beforePrint = [](BandPrint& p) {
        // A suppressed column header gives up its space as well. The summary on page 2 therefore
        // starts at 56, directly below the page header, and not at 70.
        if (p.run().atEnd())
            p.suppress();
    };
    report.summary = textBand(QStringLiteral("summary"), 40, [](BandPrint&) { return QStringLiteral("Totals"); });

    EXPECT_EQ(generateOutline(report), (QStringList{
        "1 PageHeader pageHeader @36: top: a",
        "1 ColumnHeader columnHeader @56: Name",
        "1 Detail detail @70: a",
        "1 Detail detail @82: b",
        "1 PageFooter pageFooter @736: Page 1",
        "2 PageHeader pageHeader @36: top: end",
        "2 Summary summary @56: Totals",
        "2 PageFooter pageFooter @736: Page 2",
    }));
}

// An empty cursor is at its end from the start, so the page header prints "top: end" and the row
// number stays 0.
TEST(ReportGenerator, ReportWithoutRowsPrintsHeadersSummaryAndFooterOnOnePage) {
    MemoryCursor data({"region", "name"});
    ReportDefinition report = framedReport(&data);
    report.options.summaryOnNewPage = true;  // no body on the page yet: stays on page 1
    report.columnHeader = textBand(QStringLiteral("columnHeader"), 14, [](BandPrint&) { return QStringLiteral("Name"); });
    // Without a row no group ever opens, so neither its header nor its footer prints and its
    // newPage option has nothing to act on. The summary follows the column header at 56 + 14 = 70.
    report.groups.push_back(regionGroup(true));
    report.summary = textBand(QStringLiteral("summary"), 14, [](BandPrint& p) {
        return QStringLiteral("%1 rows").arg(p.run().rowNumber());
    });

    EXPECT_EQ(generateOutline(report), (QStringList{
        "1 PageHeader pageHeader @36: top: end",
        "1 ColumnHeader columnHeader @56: Name",
        "1 Summary summary @70: 0 rows",
        "1 PageFooter pageFooter @736: Page 1",
    }));
}

TEST(ReportGenerator, ReportThatDoesNotPrintWhenEmptyHasNoPage) {
    MemoryCursor data({"name"});
    ReportDefinition report = framedReport(&data);
    // With this off, an empty report yields a document without pages, not a null document.
    // Headers, footers and summary are dropped too.
    report.options.printIfEmpty = false;
    EXPECT_EQ(generateReport(report, fixedClock())->pageCount(), 0);
}

// The walk's position lives in the run, not in the test or the definition. Its default values are
// the state each new run starts from.
struct NeedDataWalk {
    int next = 0;
    QString current;
};

TEST(ReportGenerator, NeedDataReportAsksPerRowAndStartsAfreshAtEveryGeneration) {
    const QStringList states{"AB", "AL", "AK"};
    ReportDefinition report = framedReport(nullptr);
    // The framed page header reads the field "name", and this report has no cursor to read it
    // from. Removing it also moves the first detail up to 36.
    report.pageHeader.reset();
    int starts = 0;
    report.onStart = [&starts](RunContext& run) {
        ++starts;
        // A fresh run hands out a newly initialised state object, so onStart sees 0 in the second
        // generation although the first one left the position at 3.
        EXPECT_EQ(run.state<NeedDataWalk>().next, 0);
    };
    report.needData = [&states](RunContext& run) {
        // The reference is essential: a copy would lose the advanced position, and the handler
        // would supply the first state forever.
        NeedDataWalk& walk = run.state<NeedDataWalk>();
        // Returning false ends the data and adds no row. The handler is asked four times here for
        // three rows, and rowNumber() ends at 3.
        if (walk.next >= states.size())
            return false;
        walk.current = states[walk.next++];
        return true;
    };
    report.detail = textBand(QStringLiteral("detail"), 12,
                             [](BandPrint& p) { return p.run().state<NeedDataWalk>().current; });
    report.summary = textBand(QStringLiteral("summary"), 12, [](BandPrint& p) {
        return QStringLiteral("%1 states").arg(p.run().rowNumber());
    });

    const QStringList expected{
        "1 Detail detail @36: AB",
        "1 Detail detail @48: AL",
        "1 Detail detail @60: AK",
        "1 Summary summary @72: 3 states",
        "1 PageFooter pageFooter @736: Page 1",
    };
    EXPECT_EQ(generateOutline(report), expected);
    // The second generation from the same definition must match the first. A position that
    // survived the run would give no detail at all.
    EXPECT_EQ(generateOutline(report), expected);
    EXPECT_EQ(starts, 2);
}

// The group spans the page break: details at 70, 270 and 470 end at 670, and 670 + 200 = 870 sends
// "d" to page 2. The footer is removed so that only headers and details take space.
TEST(ReportGenerator, GroupHeaderRepeatsOnContinuationPagesOnlyWhenAsked) {
    MemoryCursor data({"region", "name"}, Rows{{t("R1"), t("a")}, {t("R1"), t("b")}, {t("R1"), t("c")},
                                               {t("R1"), t("d")}});
    ReportDefinition report = framedReport(&data);
    report.detail->height = 200;  // a, b, c on page 1 under the group header
    report.groups.push_back(regionGroup());
    report.groups[0].footer.reset();

    EXPECT_EQ(generateReport(report, fixedClock())->outline(BandKind::GroupHeader),
              (QStringList{"1 GroupHeader regionHeader @56: Region R1"}));

    // The same definition and cursor are used again, so generation has to return to the first row
    // by itself.
    report.groups[0].options.repeatOnNewPage = true;
    const auto document = generateReport(report, fixedClock());
    EXPECT_EQ(document->outline(BandKind::GroupHeader),
              (QStringList{"1 GroupHeader regionHeader @56: Region R1",
                           "2 GroupHeader regionHeader @56: Region R1 (continued)"}));
    // The repeated header occupies 56 to 70 on page 2, which pushes the detail to 70.
    EXPECT_EQ(document->outline(BandKind::Detail).last(), "2 Detail detail @70: d");
}

TEST(ReportGenerator, SubDetailPrintsItsRowsAndFooterAfterEachMasterRow) {
    MemoryCursor masters({"name"}, Rows{{t("m1")}, {t("m2")}, {t("m3")}});
    const std::vector<std::pair<QString, QString>> lines{{"m1", "x"}, {"m1", "y"}, {"m3", "z"}};
    MemoryCursor sub({"line"});
    ReportDefinition report = framedReport(&masters);
    report.pageHeader.reset();
    report.pageFooter.reset();

    SubDetail detailLines;
    detailLines.data = &sub;
    // This runs for each master row before the sub rows are read. It empties and refills the one
    // shared cursor, so without clear() the lines of m1 would print again under m2 and m3.
    detailLines.onMasterRow = [&](RunContext& run) {
        sub.clear();
        for (const auto& [master, line] : lines) {
            if (master == run.cursor()->text(QStringLiteral("name")))
                sub.append({line});
        }
    };
    // Inside sub-detail bands p.text() reads the sub cursor, while run().cursor() still gives the
    // master. That is why the master's name is fetched the longer way.
    detailLines.header = textBand(QStringLiteral("linesHeader"), 12, [](BandPrint& p) {
        return QStringLiteral("lines of ") + p.run().cursor()->text(QStringLiteral("name"));
    });
    detailLines.band = textBand(QStringLiteral("line"), 12, [](BandPrint& p) { return p.text(QStringLiteral("line")); });
    detailLines.footer = textBand(QStringLiteral("linesFooter"), 12, [](BandPrint& p) {
        // In the footer this is the last sub row, "y" for m1. With no sub rows the text is empty,
        // and the " at " part is left out.
        const QString line = p.text(QStringLiteral("line"));
        return QStringLiteral("end of ") + p.run().cursor()->text(QStringLiteral("name")) +
               (line.isEmpty() ? QString() : QStringLiteral(" at ") + line);
    });
    report.subDetails.push_back(detailLines);

    // The master m2 has no lines, so by default neither header nor footer prints for it and m3
    // follows directly at 96 + 12 = 108.
    EXPECT_EQ(generateOutline(report), (QStringList{
        "1 Detail detail @36: m1",
        "1 SubDetailHeader linesHeader @48: lines of m1",
        "1 SubDetail line @60: x",
        "1 SubDetail line @72: y",
        "1 SubDetailFooter linesFooter @84: end of m1 at y",
        "1 Detail detail @96: m2",
        "1 Detail detail @108: m3",
        "1 SubDetailHeader linesHeader @120: lines of m3",
        "1 SubDetail line @132: z",
        "1 SubDetailFooter linesFooter @144: end of m3 at z",
    }));

    // Now m2 prints a header at 108 and a footer at 120 with no line between. That adds 24 above
    // m3, so its footer moves from 144 to 168. The option is set on the stored entry because
    // push_back made a copy.
    report.subDetails[0].options.printIfEmpty = true;
    EXPECT_EQ(generateReport(report, fixedClock())->outline(BandKind::SubDetailFooter),
              (QStringList{"1 SubDetailFooter linesFooter @84: end of m1 at y",
                           "1 SubDetailFooter linesFooter @120: end of m2",
                           "1 SubDetailFooter linesFooter @168: end of m3 at z"}));
}

struct LineWalk {
    int remaining = 0;
    int line = 0;
};

TEST(ReportGenerator, NeedDataSubDetailPrintsWhatItsHandlerSupplies) {
    MemoryCursor sets({"name", "lines"}, Rows{{t("set 1"), std::int64_t{2}}, {t("set 2"), std::int64_t{0}}});
    ReportDefinition report = framedReport(&sets);
    report.pageHeader.reset();
    report.pageFooter.reset();
    SubDetail lines;
    // Assigning the whole struct resets the line counter together with the number of lines to
    // supply, so numbering restarts at 1 for each set.
    lines.onMasterRow = [](RunContext& run) {
        run.state<LineWalk>() = {static_cast<int>(std::get<std::int64_t>(run.cursor()->value(QStringLiteral("lines")))), 0};
    };
    lines.needData = [](RunContext& run) {
        LineWalk& walk = run.state<LineWalk>();
        // For "set 2" the very first request answers false, which counts as empty: its footer is
        // skipped, just as with an empty cursor.
        if (walk.remaining == 0)
            return false;
        --walk.remaining;
        ++walk.line;
        return true;
    };
    lines.band = textBand(QStringLiteral("line"), 12, [](BandPrint& p) {
        return QStringLiteral("line %1").arg(p.run().state<LineWalk>().line);
    });
    lines.footer = textBand(QStringLiteral("linesFooter"), 12, [](BandPrint&) { return QStringLiteral("end"); });
    report.subDetails.push_back(lines);

    EXPECT_EQ(generateOutline(report), (QStringList{
        "1 Detail detail @36: set 1",
        "1 SubDetail line @48: line 1",
        "1 SubDetail line @60: line 2",
        "1 SubDetailFooter linesFooter @72: end",
        "1 Detail detail @84: set 2",
    }));
}

TEST(ReportGenerator, HandlersChangeItemsForOneTurnOnly) {
    MemoryCursor data({"name"}, Rows{{t("a")}, {t("b")}, {t("c")}});
    ReportDefinition report = framedReport(&data);
    report.pageHeader.reset();
    report.pageFooter.reset();
    // The name given here is the key by which handlers address the item. The band's first item,
    // the computed text, is added without one.
    report.detail->add(label({100, 0, 100, 12}, QStringLiteral("normal")), QStringLiteral("flag"));
    report.detail->beforePrint = [](BandPrint& p) {
        if (p.text(QStringLiteral("name")) == QStringLiteral("b"))
            p.setText(QStringLiteral("flag"), QStringLiteral("special"));
        // A hidden item leaves no entry in the outline, so row "c" shows its name without a
        // separator, not an empty second text.
        if (p.text(QStringLiteral("name")) == QStringLiteral("c"))
            p.setVisible(QStringLiteral("flag"), false);
        // An unknown item name throws std::out_of_range instead of being ignored, so a misspelt
        // name in a handler surfaces at once.
        EXPECT_THROW(p.item(QStringLiteral("missing")), std::out_of_range);
    };

    EXPECT_EQ(generateOutline(report), (QStringList{
        "1 Detail detail @36: a | normal",
        "1 Detail detail @48: b | special",
        "1 Detail detail @60: c",
    }));
}

TEST(ReportGenerator, MultiLineTextStretchesItsBandByWholeLines) {
    MemoryCursor data({"name"}, Rows{{t("a")}, {t("b")}});
    ReportDefinition report = framedReport(&data);
    report.pageHeader.reset();
    report.pageFooter.reset();
    report.groups.push_back(Group{});
    // The name differs in each row, so the header prints before each detail and the stretching is
    // checked twice.
    report.groups[0].field = QStringLiteral("name");
    report.groups[0].header = Band(QStringLiteral("kindHeader"), 12);
    // The memo has three lines at 12 each, so the band grows from its declared 12 to 36 and the
    // detail moves from 36 to 72. Each carriage return and line feed pair counts as one line
    // break, which the outline shows as a backslash and "n".
    report.groups[0].header.add(memo({0, 0, 400, 12}, QStringLiteral("Trip Mileage\r\n     Date   State\r\nLoaded"),
                                     Font::fixed(10)));

    EXPECT_EQ(generateOutline(report), (QStringList{
        "1 GroupHeader kindHeader @36: Trip Mileage\\n     Date   State\\nLoaded",
        "1 Detail detail @72: a",
        "1 GroupHeader kindHeader @84: Trip Mileage\\n     Date   State\\nLoaded",
        "1 Detail detail @120: b",
    }));
}

TEST(ReportGenerator, TitleOnceThenFirstPageHeaderAndLastPageFooterAsConfigured) {
    MemoryCursor data({"name"}, Rows{{t("a")}, {t("b")}});
    ReportDefinition report = framedReport(&data);
    // The first detail ends at 46 + 400 = 446 and a second would reach 846, so each row gets its
    // own page. That gives the report a first page and a separate last page, on which the two
    // options can be told apart.
    report.detail->height = 400;
    report.title = textBand(QStringLiteral("title"), 10, [](BandPrint&) { return QStringLiteral("Title"); });
    report.options.firstPageHeader = false;
    report.options.lastPageFooter = false;

    EXPECT_EQ(generateOutline(report), (QStringList{
        "1 Title title @36: Title",
        "1 Detail detail @46: a",
        "1 PageFooter pageFooter @736: Page 1",
        "2 PageHeader pageHeader @36: top: b",
        "2 Detail detail @56: b",
    }));
}

TEST(ReportGenerator, BandTallerThanAPageTakesOnePageEach) {
    MemoryCursor data({"name"}, Rows{{t("a")}, {t("b")}});
    ReportDefinition report = framedReport(&data);
    // The band exceeds the whole body, 736 - 56 = 680, so no page break can make it fit. It is
    // placed at the top of a page regardless, because breaking until it fits would never end.
    report.detail->height = 1000;
    EXPECT_EQ(generateReport(report, fixedClock())->outline(BandKind::Detail),
              (QStringList{"1 Detail detail @56: a", "2 Detail detail @56: b"}));
}

TEST(ReportGenerator, FieldsPrintThroughNumberAndDateMasks) {
    struct ShortDateFormat {
        // The short date format is shared by the whole application. Member initialisers run before
        // the constructor body, so the old format is saved before it is replaced, and the
        // destructor restores it for later tests.
        QString saved = ui::dateFormat().shortDateFormat();
        ShortDateFormat() { ui::dateFormat().setShortDateFormat(QStringLiteral("mm/dd/yy")); }
        ~ShortDateFormat() { ui::dateFormat().setShortDateFormat(saved); }
    } shortDates;
    const Date day = Date::fromYmd(2026, 3, 5);
    // Fixed counts in ten-thousandths: 12345000 is 1234.5 and -125000 is -12.5. The middle row
    // combines a zero with an empty date.
    MemoryCursor data({"amount", "day"}, Rows{{Fixed::fromRaw(12345000), day}, {Fixed(), FieldValue{}},
                                              {Fixed::fromRaw(-125000), day}});
    ReportDefinition report;
    report.data = &data;
    report.detail = Band(QStringLiteral("detail"), 12);
    // The mask sections, split by semicolons, serve positive, negative and zero values. An empty
    // negative section falls back to the first one with a minus sign, giving "-12.50".
    report.detail->add(dataField({0, 0, 80, 12}, QStringLiteral("amount"), QStringLiteral("#,##0.00;;0.00")));
    // Without decimals in the mask, halves round away from zero: 1234.5 prints as 1235 and -12.5
    // as -13. The zero section is one blank, which still counts as printed text in the outline.
    report.detail->add(dataField({100, 0, 80, 12}, QStringLiteral("amount"), QStringLiteral("#######;; ")));
    report.detail->add(dataField({200, 0, 80, 12}, QStringLiteral("day"), QStringLiteral("MM/DD/YYYY")));
    // Without a mask the date follows the short date format set above, so the year has two digits
    // here and four in the column before. An empty date prints nothing in either.
    report.detail->add(dataField({300, 0, 80, 12}, QStringLiteral("day")));

    EXPECT_EQ(generateOutline(report), (QStringList{
        "1 Detail detail @36: 1,234.50 | 1235 | 03/05/2026 | 03/05/26",
        "1 Detail detail @48: 0.00 |  ",
        "1 Detail detail @60: -12.50 | -13 | 03/05/2026 | 03/05/26",
    }));
}

TEST(ReportGenerator, StopRequestEndsTheRunWhenConfirmed) {
    MemoryCursor data({"name"}, Rows{{t("a")}, {t("b")}, {t("c")}});
    ReportDefinition report = framedReport(&data);
    GenerationMonitor monitor;
    QStringList progress;
    QObject::connect(&monitor, &GenerationMonitor::progressed, [&](int done, int total) {
        progress << QStringLiteral("%1/%2").arg(done).arg(total);
        // The request is made from inside the progress signal, while generation is running. The
        // connection stays in place, so the second run asks to stop at the same row.
        if (done == 2)
            monitor.requestStop();
    });
    int asked = 0;
    bool stop = false;
    // The callback reads `stop` by reference, so one handler can refuse in the first run and agree
    // in the second.
    monitor.setStopConfirmation([&] {
        ++asked;
        return stop;
    });
    GenerateOptions options = fixedClock();
    options.monitor = &monitor;

    EXPECT_EQ(generateReport(report, options)->outline(BandKind::Detail).size(), 3);
    // A refused request is dropped: the third row is still generated, the question is not
    // repeated, and the monitor no longer reports a request.
    EXPECT_EQ(progress, (QStringList{"1/3", "2/3", "3/3"}));
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(monitor.stopRequested());

    stop = true;
    // A confirmed stop leaves generateReport by exception, so the caller gets no partial document.
    // Reaching the line after the call means the run was not stopped.
    try {
        generateReport(report, options);
        ADD_FAILURE() << "generation was not stopped";
    } catch (const ReportStopped& stopped) {
        EXPECT_EQ(std::string(stopped.what()), "Report creation stopped");
    }
    EXPECT_EQ(asked, 2);
}

TEST(ReportGenerator, CursorAndNeedDataTogetherAreRejected) {
    MemoryCursor data({"name"});
    ReportDefinition report;
    report.data = &data;
    // The handler would simply supply no rows, and the cursor is empty too, so the exception comes
    // from the combination of two row sources alone.
    report.needData = [](RunContext&) { return false; };
    EXPECT_THROW(generateReport(report), std::invalid_argument);
}

TEST(StandardBands, HeaderAndFooterCarryCompanyTitleOptionsDateTimePageAndComponent) {
    MemoryCursor data({"name"}, Rows{{t("a")}});
    ReportDefinition report;
    report.data = &data;
    // Both bands are laid out for the same content width, taken from the report's page settings.
    // Changing those settings afterwards would not resize the bands.
    const int width = report.contentWidth();
    report.pageHeader = standardPageHeader({"ACME Trucking", "Trip Sheet", {"Trips 1 to 9"}}, width);
    StandardFooter footer;
    footer.dataDirectory = QStringLiteral("/srv/ledgrix/data");
    footer.componentName = QStringLiteral("qrTripSheet");
    footer.pageCaption = PageNumberCaption::PageColon;
    report.pageFooter = standardPageFooter(footer, width);

    const auto document = generateReport(report, fixedClock());
    EXPECT_EQ(document->outline(BandKind::PageHeader),
              (QStringList{"1 PageHeader pageHeader @36: ACME Trucking | Trip Sheet | Trips 1 to 9"}));
    // The footer is 30 high, not 20, so it starts at 756 - 30 = 726. Its page number is filled in
    // at print time, whereas directory and component are fixed when the band is built.
    EXPECT_EQ(document->outline(BandKind::PageFooter),
              (QStringList{"1 PageFooter pageFooter @726: 03/14/2026 | 3:04:05 PM | Page : 1 | /srv/ledgrix/data | qrTripSheet"}));
    // The page footer is the last band placed on a page and the component name its last element,
    // so back() twice reaches the text set in the small font.
    const PlacedBand& printedFooter = document->page(0).bands.back();
    EXPECT_EQ(printedFooter.elements.back().font.size, 6.0);
    EXPECT_EQ(pageNumberText(PageNumberCaption::Page, 12), "Page 12");
}

}  // namespace
}  // namespace ledgrix::report
