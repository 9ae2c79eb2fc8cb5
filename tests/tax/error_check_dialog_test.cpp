// The error check dialog driven headless through the message seam: its range
// choices, a run with and without the repairs, the counters, stop, the list's
// outputs, and the IFTA calculation dialog's Check button.

#include "tax_fixture.h"

#include "platform/ui/odometer.h"
#include "platform/ui/radio_group_box.h"
#include "platform/report/document.h"
#include "platform/report/preview_dialog.h"
#include "tax/ck_exception_form.h"
#include "tax/tax_calc_form.h"
#include "support/key_input.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QClipboard>
#include <QDateEdit>
#include <QFile>
#include <QFileInfo>
#include <QFileDialog>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTemporaryDir>

namespace ledgrix::tax::test {
namespace {

using ui::Answer;
using ui::MessageKind;

// Kept word for word, because the tests hand it to the script as the exact question they expect.
const QString repairWarning = QStringLiteral(
    "Warning. This routine may delete or alter data records! You should have a current backup of your data before "
    "proceeding. Continue with data correction?");

// The printers the system offers, for the time of a test.
class InstalledPrinters {
public:
    // The lookup belongs to the PreviewDialog class and not to one dialog, so it also serves the
    // error check form. The lambda holds its own copy of the names, since the parameter is gone
    // when Print asks for them.
    explicit InstalledPrinters(QStringList names) {
        report::PreviewDialog::setPrinterLookup([names] { return names; });
    }
    // Puts back an empty lookup, not the one set before. Two of these therefore do not nest: the
    // end of the inner one also ends the outer one's list.
    ~InstalledPrinters() { report::PreviewDialog::setPrinterLookup({}); }
    // A copy would clear the lookup when it is destroyed, while the original is still meant to be
    // in force.
    InstalledPrinters(const InstalledPrinters&) = delete;
    InstalledPrinters& operator=(const InstalledPrinters&) = delete;
};

// Seeds two trips in the first quarter of 2024 with gaps the repairs can fill and one they cannot.
// Trip 1 lacks a driver and a trailer, trip 2 lacks a trailer, and neither has fuel. Each test
// makes its own form on this data.
class ErrorCheckDialogTest : public TaxTest {
protected:
    ErrorCheckDialogTest() {
        company("T");
        truck(101, "T101");
        trip(1, 101, day(2024, 1, 3), day(2024, 1, 10));
        // Four days before the trip starts; the repair moves it to the start date, 01/03/2024.
        miles(1, 1, "IL", day(2023, 12, 30), "100");  // outside its trip
        trip(2, 101, day(2024, 2, 10), day(2024, 2, 12));
        miles(2, 2, "IL", day(2024, 2, 10), "100");
        // Gives trip 2 a driver, so a repair run assigns the generic driver to trip 1 alone.
        insert("zynTripDriver", {"TripDriverNo", "TripKey", "DriverKey"}, {db::Value(50), db::Value(2), db::Value(1)});
    }
    void open(TckExceptionForm& form) {
        // Done before the form is shown, so no count is rolled with the counters' usual wait
        // between frames.
        for (ui::TOdometer* counter : {form.eCountO, form.wCountO}) counter->setFrameWait({});
        form.show();
    }
    QStringList memoLines(const TckExceptionForm& form) const { return form.listLines(); }
};

TEST_F(ErrorCheckDialogTest, OpensOnThePreviousQuarterAndFollowsTheChoices) {
    TckExceptionForm form;
    open(form);
    EXPECT_EQ(form.windowTitle(), "Check Data For Errors");
    EXPECT_TRUE(form.rbPreviousQuarter->isChecked());
    // The fixture's date is in May 2024, so the previous quarter runs from January to March.
    EXPECT_EQ(form.rangeStartDate->date(), QDate(2024, 1, 1));
    EXPECT_EQ(form.rangeEndDate->date(), QDate(2024, 3, 31));
    EXPECT_EQ(form.rgErrorLevel->itemIndex(), 2);
    // The repairs are on by default. A test that wants the check alone has to clear this box, or
    // the repair warning comes up first.
    EXPECT_TRUE(form.cbFixErrors->isChecked());
    EXPECT_FALSE(form.abortBtn->isEnabled());
    EXPECT_EQ(form.eCountO->DigitCount(), 4);
    EXPECT_EQ(form.eCountO->text(), "0000");

    form.rbAllData->click();  // the earliest and latest trip start dates
    EXPECT_EQ(form.rangeStartDate->date(), QDate(2024, 1, 3));
    // The end is trip 2's start, 02/10, and not its end on 02/12, since both limits are taken from
    // start dates.
    EXPECT_EQ(form.rangeEndDate->date(), QDate(2024, 2, 10));
    // The flag, and not the two dates shown, tells the check to take all data.
    EXPECT_TRUE(form.range().allData);
    form.rbCurrentQuarter->click();
    EXPECT_EQ(form.rangeStartDate->date(), QDate(2024, 4, 1));
    EXPECT_EQ(form.rangeEndDate->date(), QDate(2024, 6, 30));
    EXPECT_FALSE(form.range().allData);

    // A typed date leaves the choice; one picked in the calendar takes the date range.
    form.rangeStartDate->setDate(QDate(2024, 4, 5));
    EXPECT_TRUE(form.rbCurrentQuarter->isChecked());
    // Sends the calendar's own signal, because setDate() does not pass through the calendar and so
    // cannot stand for a click in it.
    Q_EMIT form.rangeStartDate->calendarWidget()->clicked(QDate(2024, 4, 6));
    EXPECT_TRUE(form.rbDateRange->isChecked());
    EXPECT_EQ(form.range().start, Date::fromYmd(2024, 4, 6));

    ledgrix::test::clickKey(&form, Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(form.StatusBar1->currentMessage(), "ckExceptionForm");
    ledgrix::test::clickKey(&form, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
}

TEST_F(ErrorCheckDialogTest, CancellingTheRepairWarningDoesNothing) {
    TckExceptionForm form;
    open(form);
    script.expect(MessageKind::Confirmation, repairWarning, Answer::Cancel);
    form.checkBtn->click();
    EXPECT_EQ(memoLines(form), QStringList());
    // 2024-01-03 is the date the repair would give mileage entry 1, so a count of 0 shows that
    // cancelling came before the first change to the data.
    EXPECT_EQ(count("SELECT COUNT(*) FROM zynTripMileage WHERE ItemDate = '2024-01-03'"), 0);
}

TEST_F(ErrorCheckDialogTest, ARunRepairsChecksAndShowsTheCounts) {
    TckExceptionForm form;
    open(form);
    form.rbAllData->click();
    // The middle choice reports warnings and errors. The trips' missing expenses and revenue are
    // notes at most and stay out of the list.
    form.rgErrorLevel->item(1)->setChecked(true);
    // The script holds the boxes in the order they appear: the question before the repairs, the
    // message after the check.
    script.expect(MessageKind::Confirmation, repairWarning, Answer::Yes);
    script.expect(MessageKind::Information, "Error check complete");
    form.checkBtn->click();
    const QStringList lines = memoLines(form);
    // Six repairs, the heading and two warnings make nine lines. The test ends here if there are
    // fewer, before the parts are compared.
    ASSERT_GE(lines.size(), 9);
    // One generic driver and one generic trailer are made and then shared: trip 1 gets both, trip
    // 2 just the trailer. The repairs are listed ahead of the heading because they run before the
    // check.
    EXPECT_EQ(lines.mid(0, 6), (QStringList{
        "Fix 1 : Create generic driver 1(Driver)",
        "Fix 2 : Assign generic driver 1 to trip entry 1(Trip)",
        "Fix 3 : Create generic trailer 1(Trailer)",
        "Fix 4 : Assign generic trailer 1 to trip entry 1(Trip)",
        "Fix 5 : Assign generic trailer 1 to trip entry 2(Trip)",
        "Fix 6 : For trip (Key: 1) set mileage entry 1 to date 01/03/2024(TripMileage)",
    }));
    // The start of the heading is the time of the run, so only its end is compared.
    EXPECT_TRUE(lines.value(6).endsWith(" Error check results for data " + tools.GetAliasPath("zyn")))
        << lines.value(6).toStdString();
    // What the repairs cannot mend: fuel is missing on both trips.
    EXPECT_EQ(lines.mid(7), (QStringList{"Warning: Trip  ID: 1 (Key: 1) has no associated fuel expenses(Trip)",
                                         "Warning: Trip  ID: 2 (Key: 2) has no associated fuel expenses(Trip)"}));
    // The date, driver and trailer errors are already mended when the check counts, so the two
    // fuel warnings are what remains.
    EXPECT_EQ(form.eCountO->Value(), 0u);
    EXPECT_EQ(form.wCountO->Value(), 2u);
    EXPECT_EQ(form.ckProgress->value(), 2);
    EXPECT_FALSE(form.abortBtn->isEnabled());
}

TEST_F(ErrorCheckDialogTest, TheStopButtonEndsTheCheckAfterConfirmation) {
    TckExceptionForm form;
    open(form);
    form.rbAllData->click();
    // Without this the repair warning would be asked first, and the script has no answer for it.
    form.cbFixErrors->setChecked(false);
    // The queue runs once per trip: the user presses stop there, and tries to close.
    bool lockedWhileRunning = false;
    // Stands in for the user while the check holds the thread. It captures the form and a local by
    // reference, so it has to be taken out again before they go out of scope.
    ui::setProcessEventsHook([&] {
        lockedWhileRunning = !form.checkBtn->isEnabled() && !form.closeBtn->isEnabled();
        // An attempt to close during the run must have no effect; the form is still visible at the
        // end.
        form.reject();
        // Pressed only while enabled, so later calls of the hook do not press it again once the
        // form has switched it off.
        if (form.abortBtn->isEnabled()) form.abortBtn->click();
    });
    script.expect(MessageKind::Confirmation, "Stop error check? Are you sure?", Answer::Yes);
    script.expect(MessageKind::Information, "Error check complete");
    form.checkBtn->click();
    ui::setProcessEventsHook({});
    // The stop was taken before trip 1 was checked, so no finding follows the heading.
    EXPECT_EQ(memoLines(form).size(), 1);  // the heading only
    EXPECT_FALSE(form.abortBtn->isEnabled());
    EXPECT_TRUE(lockedWhileRunning);
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.checkBtn->isEnabled());
}

TEST_F(ErrorCheckDialogTest, AFailedCheckSaysSoInsteadOfComplete) {
    TckExceptionForm form;
    open(form);
    form.rbAllData->click();
    form.cbFixErrors->setChecked(false);
    // With no WHEN clause the very first finding fails to be stored.
    seed("CREATE TRIGGER fail_findings BEFORE INSERT ON zynException "
         "BEGIN SELECT RAISE(ABORT, 'disk is full'); END");
    form.checkBtnClick();
    // Exactly one box: the error, with no "Error check complete" after it. The repairs are off, so
    // no question is among the boxes either.
    ASSERT_EQ(script.service().boxes().size(), 1u);
    EXPECT_EQ(script.service().boxes().front().kind, MessageKind::Error);
    EXPECT_TRUE(script.service().boxes().front().text.contains("disk is full"));
    // This box was read directly instead of being announced with expect(), so it is cleared by
    // hand.
    script.service().clear();
}

TEST_F(ErrorCheckDialogTest, SavesTheListAsTextInTheDataDirectory) {
    TckExceptionForm form;
    open(form);
    QTemporaryDir dir;
    const QString path = dir.filePath("errors.txt");
    QStringList seen;
    auto saveTo = [&](const QString& file) {
        // The handler runs later, when saveBtnClick() opens the dialog and saveTo has returned, so
        // it keeps its own copy of the file name. `seen` is shared, as the test reads it
        // afterwards.
        script.expectModal("QFileDialog", [&seen, file](QObject& object) {
            auto& dialog = static_cast<QFileDialog&>(object);
            // What the dialog offers is noted before selectFile() below, which replaces the
            // selected file and can change the directory.
            seen << dialog.windowTitle() << dialog.directory().absolutePath() << dialog.selectedFiles().value(0)
                 << dialog.nameFilters().join(";") << dialog.defaultSuffix();
            dialog.selectFile(file);
            return static_cast<int>(QDialog::Accepted);
        });
    };
    saveTo(path);
    form.saveBtnClick();  // an empty list writes an empty file
    const QString dataDir = QDir(tools.GetAliasPath("zyn")).absolutePath();
    // Compared before the second save, which would add another five strings to `seen`.
    EXPECT_EQ(seen, (QStringList{"Save Fuel Tax Errors", dataDir, dataDir + "/lxError.txt", "Text File (*.txt)",
                                 "txt"}));
    QFile empty(path);
    ASSERT_TRUE(empty.open(QIODevice::ReadOnly));
    EXPECT_EQ(empty.readAll(), QByteArray());
    empty.close();

    form.ckMemo->setPlainText("first line\nsecond line");
    saveTo(path);
    form.saveBtnClick();
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The last line gets a line end too. The file is read as raw bytes, so a carriage return would
    // show up here.
    EXPECT_EQ(saved.readAll(), QByteArray("first line\nsecond line\n"));
}

TEST_F(ErrorCheckDialogTest, CopiesPrintsAndHelps) {
    TckExceptionForm form;
    open(form);
    form.ckMemo->setPlainText("Error: one\nWarning: two");
    script.expect(MessageKind::Information, "Text has been copied to clipboard");
    form.clipboardBtn->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "Error: one\nWarning: two");
    EXPECT_EQ(form.ckMemo->toPlainText(), "Error: one\nWarning: two");

    script.expect(MessageKind::Information, TckExceptionForm::helpText());
    form.SpeedButton1->click();
    EXPECT_TRUE(TckExceptionForm::helpText().startsWith("Data errors are broken into three categories:\r\n\r\n"));

    // Print offers the print dialog, as the preview's Print does; here it prints to a file.
    QTemporaryDir dir;
    // Needed for the print dialog to open at all: with an empty printer list Print shows a message
    // instead.
    const InstalledPrinters office({QStringLiteral("Office")});
    script.expectModal(QStringLiteral("QPrintDialog"), [&](QObject& object) {
        auto& dialog = static_cast<QPrintDialog&>(object);
        // The dialog works on the form's own printer, so the output format and file name set here
        // are the ones the form then prints with.
        EXPECT_EQ(dialog.printer(), &form.printer());
        dialog.printer()->setOutputFormat(QPrinter::PdfFormat);
        dialog.printer()->setOutputFileName(dir.filePath("list.pdf"));
        return static_cast<int>(QDialog::Accepted);
    });
    form.printBtn->click();
    // QFileInfo gives size 0 for a missing file, so this covers both a file that was not written
    // and an empty one.
    EXPECT_GT(QFileInfo(dir.filePath("list.pdf")).size(), 0);
    EXPECT_TRUE(form.printer().docName().endsWith(" Error check results for data " + tools.GetAliasPath("zyn")));
}

TEST_F(ErrorCheckDialogTest, ThePrintedListHasOneLineAReportLineAndWrapsLongOnes) {
    const QString longLine = QString(150, QLatin1Char('x'));
    const auto document = TckExceptionForm::findingsDocument({"first", "", longLine}, "title");
    EXPECT_EQ(document->caption(), "title");
    QStringList texts;
    int bands = 0;
    for (const report::Page& page : document->pages())
        for (const report::PlacedBand& band : page.bands) {
            ++bands;
            texts << band.texts();
        }
    // One band for "first", one for the empty line and two for the long one. The empty line's band
    // holds no text, which is why there are four bands but three texts.
    EXPECT_EQ(bands, 4);  // the empty line keeps its place
    // Lines break after 110 characters, so 150 become 110 and 40.
    EXPECT_EQ(texts, (QStringList{"first", QString(110, QLatin1Char('x')), QString(40, QLatin1Char('x'))}));
}

TEST_F(ErrorCheckDialogTest, CheckInTheIftaDialogOpensTheErrorCheckOnTheErrorTable) {
    TTaxCalcForm calc;
    calc.show();
    bool errorTableOpen = false;
    QString caption;
    // The dialog exists only while it is shown, so its state is copied out here and compared after
    // the click. Returning 0 closes it as rejected.
    script.expectModal("ledgrix::tax::TckExceptionForm", [&](QObject& dialog) {
        errorTableOpen = module.ExceptionTable.active();
        caption = static_cast<QDialog&>(dialog).windowTitle();
        return 0;
    });
    calc.BitBtn1->click();
    EXPECT_TRUE(errorTableOpen);
    EXPECT_EQ(caption, "Check Data For Errors");
    // The table is open just for the time of the dialog; the calculation form closes it again.
    EXPECT_FALSE(module.ExceptionTable.active());
}

}  // namespace
}  // namespace ledgrix::tax::test

namespace ledgrix::tax::test {
namespace {

// Without a printer Print says so, as the preview's Print does, and points to
// Save; a cancelled print dialog prints nothing.
TEST_F(ErrorCheckDialogTest, PrintWithoutAPrinterSaysSo) {
    TckExceptionForm form;
    open(form);
    form.ckMemo->setPlainText("Error: one");
    {
        // In a block of its own, because its destructor clears the lookup and must do so before
        // `office` sets the next list.
        const InstalledPrinters none({});
        script.expect(MessageKind::Information,
                      "No printer is installed on this computer. To keep the list as a text file, click Save.");
        form.printBtn->click();
        script.verify();
    }
    QTemporaryDir dir;
    // Set up as if the list were to be printed to this file, so that a print started in spite of
    // the cancel would leave it behind.
    form.printer().setOutputFormat(QPrinter::PdfFormat);
    form.printer().setOutputFileName(dir.filePath("cancelled.pdf"));
    const InstalledPrinters office({QStringLiteral("Office")});
    script.expectModal(QStringLiteral("QPrintDialog"), [](QObject&) { return static_cast<int>(QDialog::Rejected); });
    form.printBtn->click();
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("cancelled.pdf")));
}

// The findings are read, not written: keys type nothing into the list, and
// Tab leaves it for the next control (Shift+Tab for the one before).
TEST_F(ErrorCheckDialogTest, TheFindingsListIsReadOnlyAndTabLeavesIt) {
    TckExceptionForm form;
    open(form);
    // Without an active window QApplication::focusWidget() is null and the keys below would have
    // no target.
    ledgrix::test::showActive(form);
    form.ckMemo->setPlainText("Error: one\nWarning: two");
    QWidget* start = QApplication::focusWidget();
    ASSERT_NE(start, nullptr);
    int tabs = 0;
    // The limit of 30 ends the loop if Tab does not reach the list, and the assertion after it
    // then fails instead of the test hanging.
    while (QApplication::focusWidget() != form.ckMemo && tabs++ < 30)
        ledgrix::test::clickKey(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), form.ckMemo);
    ledgrix::test::clickKeys(form.ckMemo, "x");
    ledgrix::test::clickKey(form.ckMemo, Qt::Key_Delete);
    ledgrix::test::clickKey(form.ckMemo, Qt::Key_Tab);
    // Covers Tab as well as the two keys before it: a plain text edit that takes Tab as input
    // would have a tab character in its text now.
    EXPECT_EQ(form.ckMemo->toPlainText(), "Error: one\nWarning: two");
    EXPECT_NE(QApplication::focusWidget(), form.ckMemo);
    // Qt reports Shift+Tab as Key_Backtab. Sent from the control after the list, it has to lead
    // back into the list; sent from the list, it has to leave it the other way.
    ledgrix::test::clickKey(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), form.ckMemo);
    ledgrix::test::clickKey(form.ckMemo, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_NE(QApplication::focusWidget(), form.ckMemo);
}

}  // namespace
// The error list's help box, word for word.
TEST(ErrorCheckBoxTexts, TheHelpNamesTheThreeCategories) {
    // helpText() is static, so this needs neither a form nor the data fixture. The line ends are
    // part of the comparison: \r\n, not \n.
    EXPECT_EQ(TckExceptionForm::helpText(),
              QStringLiteral(
                  "Data errors are broken into three categories:\r\n\r\n"
                  "* Notes * indicate a potential problem, such as a trip with no associated revenue entries.\r\n\r\n"
                  "* Warnings * indicate a problem that may cause calculations or reports to be inaccurate or "
                  "incomplete, such as a mileage entry with a date that is outside its associated trip dates.\r\n\r\n"
                  "* Fatal Errors * indicate a problem that will cause calculations or reports to be inaccurate or "
                  "incomplete, such as a fuel purchase with no associated state.\r\n\r\n"
                  "The error messages show the category, a brief description of the problem, and the associated table "
                  "name.\r\n\r\n"
                  "You should correct all Errors and evaluate all Warnings prior to calculating taxes."));
}

}  // namespace ledgrix::tax::test
