/*
 * Runs the message service on real Qt widgets and checks what the clerk would see: icon, buttons,
 * title, line breaks, width, focus and keys. Showing a box blocks in the box's own event loop, so
 * a test first queues a zero timer; it fires inside that loop, inspects the box and presses a
 * button, which lets the call return. Tests that build widgets call application() first, since the
 * QApplication is made there once and shared. Unless the environment names another platform, the
 * screen is a headless one described by a file written beforehand.
 */
#include "platform/ui/app_services.h"
#include "platform/ui/status_bar_target.h"
#include "platform/ui/widget_message_service.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QStatusBar>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace ledgrix::ui;

namespace {

// The headless screen is the clerk's: 1280 by 800.
QByteArray screenOf1280By800() {
    // Static, so the directory outlives this function: the platform plugin reads the file only
    // when the QApplication is constructed.
    static QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("screen.json"));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(R"({"screens": [{"name": "clerk", "x": 0, "y": 0, "width": 1280, "height": 800,
                       "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
    return "offscreen:configfile=" + path.toLocal8Bit();
}

// When QT_QPA_PLATFORM names something other than offscreen, platform stays empty and argc is 1,
// so the option is not passed and Qt follows the environment. Otherwise argc is 3 and the screen
// file is used.
QApplication& application() {
    static QByteArray platform = qEnvironmentVariable("QT_QPA_PLATFORM", QStringLiteral("offscreen")) ==
                                         QStringLiteral("offscreen")
                                     ? screenOf1280By800()
                                     : QByteArray();
    static char name[] = "ui_widget_message_service_test";
    static char option[] = "-platform";
    // QApplication keeps references to argc and argv for as long as it lives, so they and the
    // strings behind them are static.
    static char* argv[] = {name, option, platform.data(), nullptr};
    static int argc = platform.isEmpty() ? 1 : 3;
    // Never destroyed: Qt's own statics are gone by the time static objects die.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// Holds copies of what the box showed, so the test can compare them after the box has closed.
struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
};

// Shows `box` on screen; once it is up, records it and presses `press`.
Answer showAndPress(WidgetMessageService& service, const MessageBox& box,
                    QMessageBox::StandardButton press, SeenBox& seen) {
    // Queued before show(), which does not return until the box closes. The timer fires in the
    // box's own loop, and the click ends that loop; the captured references are still valid
    // because this function is waiting in show().
    QTimer::singleShot(0, [&] {
        auto* mb = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!mb) return;
        seen = {mb->windowTitle(), mb->text(), mb->icon(), mb->standardButtons()};
        mb->button(press)->click();
    });
    return service.show(box);
}

}  // namespace

// An empty caption falls back to the title the service was built with, while a caption of its own,
// Backup here, wins. The answer must match the button pressed.
TEST(WidgetMessageService, BoxesHaveTheKindsIconButtonsAndTitle) {
    application();
    WidgetMessageService service("QuorvaSeries Ledgrix");
    struct Case {
        MessageBox box;
        QMessageBox::StandardButton press;
        Answer answer;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
        QString title;
    };
    const Case cases[] = {
        {{MessageKind::Error, "Key violation", Buttons::Ok, ""}, QMessageBox::Ok, Answer::Ok,
         QMessageBox::Critical, QMessageBox::Ok, "QuorvaSeries Ledgrix"},
        {{MessageKind::Confirmation, "Save changes?", Buttons::YesNoCancel, ""}, QMessageBox::No,
         Answer::No, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
         "QuorvaSeries Ledgrix"},
        {{MessageKind::Warning, "Proceed?", Buttons::OkCancel, "Backup"}, QMessageBox::Cancel,
         Answer::Cancel, QMessageBox::Warning, QMessageBox::Ok | QMessageBox::Cancel, "Backup"},
        {{MessageKind::Warning, "In use", Buttons::RetryCancel, ""}, QMessageBox::Retry, Answer::Retry,
         QMessageBox::Warning, QMessageBox::Retry | QMessageBox::Cancel, "QuorvaSeries Ledgrix"},
        {{MessageKind::Information, "Line one\r\nline two", Buttons::Ok, ""}, QMessageBox::Ok,
         Answer::Ok, QMessageBox::Information, QMessageBox::Ok, "QuorvaSeries Ledgrix"},
    };
    for (const Case& c : cases) {
        SeenBox seen;
        EXPECT_EQ(c.answer, showAndPress(service, c.box, c.press, seen)) << c.box.text.toStdString();
        EXPECT_EQ(c.icon, seen.icon);
        EXPECT_EQ(c.buttons, seen.buttons);
        EXPECT_EQ(c.title, seen.title);
        // Compared through displayText() because the text with a carriage return is shown with
        // plain newlines.
        EXPECT_EQ(WidgetMessageService::displayText(c.box.text), seen.text);
    }
}

TEST(WidgetMessageService, EachLineOfTheTextShowsWhole) {
    application();
    WidgetMessageService service;
    const MessageBox box{MessageKind::Warning,
                         "Warning! This will delete all mileage, revenue, expense and fuel entries associated "
                         "\r\nwith this trip. It will also remove the applicable entries in the TripDriver table, "
                         "\r\nas well as the TripTrailer table.\r\nDelete the current trip record (and all "
                         "associated records) - Are you sure?",
                         Buttons::YesNo, ""};
    QStringList clipped;
    int lines = 0;
    QTimer::singleShot(0, [&] {
        auto* mb = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!mb) return;
        // This is the object name QMessageBox gives the label that holds its text.
        auto* label = mb->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        if (!label) return;
        for (const QString& line : label->text().split(u'\n')) {
            ++lines;
            // A line is cut when its width in the label's font is more than the label has inside
            // its margins.
            if (label->fontMetrics().horizontalAdvance(line) > label->contentsRect().width())
                clipped << line;
        }
        mb->button(QMessageBox::No)->click();
    });
    EXPECT_EQ(Answer::No, service.show(box));
    // Three breaks in the text make four lines. The count also shows that the label was found and
    // measured; without it an empty list of clipped lines would prove nothing.
    EXPECT_EQ(4, lines);
    EXPECT_EQ(clipped.join(u'\n').toStdString(), "");
}

TEST(WidgetMessageService, LineBreaksShowAsNewLines) {
    // Each pair of carriage return and newline, in either order, becomes one line break and not
    // two.
    EXPECT_EQ(QString("a\nb\nc"), WidgetMessageService::displayText("a\r\nb\n\rc"));
}

TEST(WidgetMessageService, ModalShowRunsTheDialogsLoop) {
    application();
    WidgetMessageService service;
    QDialog dialog;
    QTimer::singleShot(0, &dialog, &QDialog::accept);
    // accept() ends the loop with QDialog::Accepted, which is 1, and the service hands on what the
    // loop returned.
    EXPECT_EQ(1, service.showModal(dialog, [&] { return dialog.exec(); }));
}

TEST(WidgetServices, InstallHooksTheCursorAndTheEventPump) {
    application();
    WidgetMessageService& service = installWidgetServices("Ledgrix");
    EXPECT_EQ(&service, &messages());
    EXPECT_EQ(QString("Ledgrix"), service.applicationTitle());
    {
        // The wait cursor is set by the constructor and taken away at the end of this block,
        // through the hooks that the install put in place.
        BusyCursor busy;
        ASSERT_NE(nullptr, QGuiApplication::overrideCursor());
        EXPECT_EQ(Qt::WaitCursor, QGuiApplication::overrideCursor()->shape());
    }
    EXPECT_EQ(nullptr, QGuiApplication::overrideCursor());
    bool ran = false;
    // A zero timer fires only when events are processed, so ran shows that processEvents() reaches
    // Qt's event loop.
    QTimer::singleShot(0, [&] { ran = true; });
    processEvents();
    EXPECT_TRUE(ran);
    // The service and the hooks are shared by the whole program, so they are cleared again for the
    // tests that follow.
    installMessageService(nullptr);
    BusyCursor::setHooks({}, {});
    setProcessEventsHook({});
}

TEST(StatusBarTarget, ShowsTextOnTheBarAndNothingWhenTheBarIsGone) {
    application();
    auto* bar = new QStatusBar;
    StatusBarTarget target(bar);
    target.showText("Edit driver information");
    EXPECT_EQ(QString("Edit driver information"), target.text());
    EXPECT_EQ(QString("Edit driver information"), bar->currentMessage());
    // The bar can go before the target does. The target has to notice that: the next text is
    // dropped, and text() is empty instead of reading a deleted bar.
    delete bar;
    target.showText("gone");
    EXPECT_EQ(QString(), target.text());
}

namespace {

// Waits until `window` is the active window (or gives up).
bool becomesActive(QWidget& window) {
    // Activation arrives as an event from the window system, so each pass lets Qt process what is
    // waiting. The limit of 100 passes keeps a window that never activates from hanging the test.
    for (int i = 0; i < 100 && !window.isActiveWindow(); ++i) QApplication::processEvents();
    return window.isActiveWindow();
}

}  // namespace

// A modal dialog and a box give the focus back to the window they were opened
// from, to the control that had it.
TEST(WidgetMessageService, TheOpenersFocusComesBackWhenADialogOrABoxCloses) {
    application();
    WidgetMessageService service;
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    auto* first = new QLineEdit(&window);
    auto* second = new QLineEdit(&window);
    column->addWidget(first);
    column->addWidget(second);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(becomesActive(window));
    // The second field is chosen because a focus that merely fell back to the first control of the
    // window would then be noticed.
    second->setFocus();

    QDialog dialog(&window);
    bool dialogWasActive = false;
    // Runs inside the dialog's loop and makes the dialog active before accepting it, so the opener
    // really loses the focus that has to come back.
    QTimer::singleShot(0, &dialog, [&] {
        dialog.activateWindow();
        dialogWasActive = becomesActive(dialog);
        dialog.accept();
    });
    EXPECT_EQ(1, service.showModal(dialog, [&] { return dialog.exec(); }));
    EXPECT_TRUE(dialogWasActive);
    EXPECT_TRUE(becomesActive(window));
    EXPECT_EQ(QApplication::focusWidget(), second);

    // The focus moves to the other field, so the check after the box cannot pass on what the
    // dialog left behind.
    first->setFocus();
    QTimer::singleShot(0, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(Answer::Ok, service.show({MessageKind::Information, "Tax calculation complete.", Buttons::Ok, ""}));
    EXPECT_TRUE(becomesActive(window));
    EXPECT_EQ(QApplication::focusWidget(), first);
}

namespace {

// Wrapping puts a line break where a blank stood, so lines are compared by their other characters
// only.
QString withoutBlanks(QString text) {
    return text.remove(QRegularExpression(QStringLiteral("\\s")));
}

// What a shown box is cut at: each line of its label wider than the label, a
// box wider than the screen, and the lines of the text that do not stand as
// lines (whole, in order, wrapped only between its own breaks).
QStringList cutsOf(const QMessageBox& box, const QString& text) {
    QStringList cuts;
    const auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    // A missing label counts as a cut, so the test fails instead of passing with nothing measured.
    if (!label) return {QStringLiteral("no label")};
    const QStringList shown = label->text().split(u'\n');
    for (const QString& line : shown)
        if (label->fontMetrics().horizontalAdvance(line) > label->contentsRect().width())
            cuts << QStringLiteral("cut: ") + line;
    const int screenWidth = box.screen()->availableGeometry().width();
    if (box.frameGeometry().width() > screenWidth)
        cuts << QStringLiteral("box %1 wide on a screen of %2").arg(box.frameGeometry().width()).arg(screenWidth);
    // Index of the next shown line not yet matched to a line of the text.
    qsizetype at = 0;
    // Joins shown lines until they hold as many characters, blanks aside, as the line of the text.
    // With "aa bb cc" shown as "aa bb" and "cc", the first gives 4 of 6, so the second is added
    // and the two agree. An empty line still takes one shown line, and a shown line that runs over
    // one of the text's own breaks is reported as a difference.
    for (const QString& line : WidgetMessageService::displayText(text).split(u'\n')) {
        QString joined = at < shown.size() ? shown[at++] : QString();
        while (withoutBlanks(joined).size() < withoutBlanks(line).size() && at < shown.size())
            joined += u' ' + shown[at++];
        if (withoutBlanks(joined) != withoutBlanks(line)) cuts << QStringLiteral("not as a line: ") + line;
    }
    // Whatever is still unmatched was shown without being in the text.
    if (at != shown.size()) cuts << QStringLiteral("lines left over");
    return cuts;
}

}  // namespace

// On the clerk's 1280x800 screen every line of a box shows whole: a line too
// wide for the widest box is wrapped at a word, the lines the text breaks stay
// lines, and no box is wider than the screen.
TEST(WidgetMessageService, NoLineOfABoxIsCutOnTheClerksScreen) {
    application();
    // The texts are measured against this width, so the test stops here on a screen of another
    // size.
    ASSERT_EQ(QGuiApplication::primaryScreen()->availableGeometry().width(), 1280);
    WidgetMessageService service;
    // The sentence is 68 characters with its closing blank; four in a row make a single line of
    // 272.
    const QString sentence = QStringLiteral("The backup could not be written to the disk in the drive you chose. ");
    // Besides long sentences, the texts include lines with their own breaks, an empty line between
    // two breaks, and a path with unbroken runs of 30, 40 and 60 letters that offer no blank to
    // wrap at.
    const QString cases[] = {
        QStringLiteral("The data set in /home/clerk/Ledgrix/data is damaged and cannot be opened. Nothing in it has "
                       "been changed.\r\nClick Restore from Backup to put your latest backup in its place (the "
                       "damaged file is kept beside it), Other Data Set to open another data set, or Quit to end the "
                       "program."),
        QStringLiteral("Warning. This routine may delete or alter data records! You should have a current backup of "
                       "your data before proceeding. Continue with data correction?"),
        QStringLiteral("The SESSION directory path \"/home/clerk/.local/share/ledgrix/PRIV\" does not exist.  This "
                       "may cause the \"Lock File Too Large\" \r\nerror. Click \"OK\" to allow this program to "
                       "create this session directory.\r\nClick Cancel to continue without creating this session "
                       "directory."),
        sentence + sentence + sentence + sentence + QStringLiteral("\r\n\r\nSolution: Try again."),
        QStringLiteral("Unable to write the file /home/clerk/") + QString(30, u'x') + QStringLiteral("/") +
            QString(40, u'y') + QStringLiteral("/") + QString(60, u'z') + QStringLiteral(".txt"),
    };
    for (const QString& text : cases) {
        QStringList cuts;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            // Measured while the box is up, because the label has its final width only once it is
            // laid out on screen.
            cuts = cutsOf(*box, text);
            box->button(QMessageBox::Ok)->click();
        });
        service.show({MessageKind::Warning, text, Buttons::Ok, ""});
        EXPECT_EQ(cuts.join(u'\n').toStdString(), "") << text.toStdString();
    }
}

// Keys typed on while a refusal is up: Space and letters press nothing in the
// box, so it stays until the clerk closes it by Enter; the keys then go to the
// box the focus is back in, in the order typed.
TEST(WidgetMessageService, KeysTypedWhileARefusalIsUpAreKeptForTheForm) {
    application();
    WidgetMessageService service;
    QLineEdit hint;  // the form's box, a window of its own
    hint.show();
    hint.activateWindow();
    ASSERT_TRUE(becomesActive(hint));
    hint.setFocus();

    bool upAfterTyping = false;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        for (const QChar c : QStringLiteral("Oil change")) {
            QWidget* focus = box->focusWidget() ? box->focusWidget() : box;  // the keys reach the box
            // Qt's key codes for the letters are those of the capitals, so a small letter is
            // raised first: o is sent as 79, the code of Key_O, while the event's text keeps the
            // small letter.
            const int key = c == u' ' ? int(Qt::Key_Space) : c.toUpper().unicode();
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, QString(c));
            QApplication::sendEvent(focus, &press);
            // The release matters as much as the press: a Qt button clicks when Space is let go.
            QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier, QString(c));
            QApplication::sendEvent(focus, &release);
        }
        // Read before Enter is sent, since Enter is meant to close the box.
        upAfterTyping = box->isVisible();
        QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r"));
        QApplication::sendEvent(box->focusWidget() ? box->focusWidget() : box, &enter);
    });
    EXPECT_EQ(Answer::Ok, service.show({MessageKind::Error, "'2561' is not a valid time", Buttons::Ok, ""}));
    EXPECT_TRUE(upAfterTyping);
    // The check comes before any further event processing here, so the kept keys must have reached
    // the field by the time show() returns.
    EXPECT_EQ(QStringLiteral("Oil change"), hint.text());
    EXPECT_TRUE(becomesActive(hint));
    EXPECT_EQ(QApplication::focusWidget(), &hint);
}

// Every button of a box is reached by a letter: Cancel and Retry as Yes and No.
TEST(WidgetMessageService, EveryButtonOfABoxHasAnAccessKey) {
    application();
    WidgetMessageService service;
    // Each of these sets has a Cancel button, so the same click can close each box.
    for (const Buttons buttons : {Buttons::YesCancel, Buttons::OkCancel, Buttons::RetryCancel, Buttons::YesNoCancel}) {
        QStringList captions;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            for (QAbstractButton* button : box->buttons())
                captions << button->text();
            box->button(QMessageBox::Cancel)->click();
        });
        EXPECT_EQ(Answer::Cancel, service.show({MessageKind::Confirmation,
                                                "It appears that all mileage has been entered.  Are you sure you "
                                                "want to enter more miles?",
                                                buttons, ""}));
        EXPECT_TRUE(captions.contains(QStringLiteral("&Cancel"))) << captions.join(u',').toStdString();
        // In a Qt caption the ampersand stands before the access letter, so a caption without one
        // cannot be reached by a letter.
        for (const QString& caption : captions) {
            if (caption != QStringLiteral("OK")) {  // Enter presses it
                EXPECT_TRUE(caption.contains(u'&')) << caption.toStdString();
            }
        }
    }
}
