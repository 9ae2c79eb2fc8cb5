#include "platform/ui/app_services.h"
#include "platform/ui/status_bar_target.h"
#include "platform/ui/widget_message_service.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QMessageBox>
#include <QStatusBar>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace ledgrix::ui;

namespace {

QApplication& application() {
    static int argc = 1;
    static char name[] = "ui_widget_message_service_test";
    static char* argv[] = {name, nullptr};
    // Never destroyed: Qt's own statics are gone by the time static objects die.
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
};

// Shows `box` on screen; once it is up, records it and presses `press`.
Answer showAndPress(WidgetMessageService& service, const MessageBox& box,
                    QMessageBox::StandardButton press, SeenBox& seen) {
    QTimer::singleShot(0, [&] {
        auto* mb = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!mb) return;
        seen = {mb->windowTitle(), mb->text(), mb->icon(), mb->standardButtons()};
        mb->button(press)->click();
    });
    return service.show(box);
}

}  // namespace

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
        auto* label = mb->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        if (!label) return;
        for (const QString& line : label->text().split(u'\n')) {
            ++lines;
            if (label->fontMetrics().horizontalAdvance(line) > label->contentsRect().width())
                clipped << line;
        }
        mb->button(QMessageBox::No)->click();
    });
    EXPECT_EQ(Answer::No, service.show(box));
    EXPECT_EQ(4, lines);
    EXPECT_EQ(clipped.join(u'\n').toStdString(), "");
}

TEST(WidgetMessageService, LineBreaksShowAsNewLines) {
    EXPECT_EQ(QString("a\nb\nc"), WidgetMessageService::displayText("a\r\nb\n\rc"));
}

TEST(WidgetMessageService, ModalShowRunsTheDialogsLoop) {
    application();
    WidgetMessageService service;
    QDialog dialog;
    QTimer::singleShot(0, &dialog, &QDialog::accept);
    EXPECT_EQ(1, service.showModal(dialog, [&] { return dialog.exec(); }));
}

TEST(WidgetServices, InstallHooksTheCursorAndTheEventPump) {
    application();
    WidgetMessageService& service = installWidgetServices("Ledgrix");
    EXPECT_EQ(&service, &messages());
    EXPECT_EQ(QString("Ledgrix"), service.applicationTitle());
    {
        BusyCursor busy;
        ASSERT_NE(nullptr, QGuiApplication::overrideCursor());
        EXPECT_EQ(Qt::WaitCursor, QGuiApplication::overrideCursor()->shape());
    }
    EXPECT_EQ(nullptr, QGuiApplication::overrideCursor());
    bool ran = false;
    QTimer::singleShot(0, [&] { ran = true; });
    processEvents();
    EXPECT_TRUE(ran);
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
    delete bar;
    target.showText("gone");
    EXPECT_EQ(QString(), target.text());
}

namespace {

// Waits until `window` is the active window (or gives up).
bool becomesActive(QWidget& window) {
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
    second->setFocus();

    QDialog dialog(&window);
    bool dialogWasActive = false;
    QTimer::singleShot(0, &dialog, [&] {
        dialog.activateWindow();
        dialogWasActive = becomesActive(dialog);
        dialog.accept();
    });
    EXPECT_EQ(1, service.showModal(dialog, [&] { return dialog.exec(); }));
    EXPECT_TRUE(dialogWasActive);
    EXPECT_TRUE(becomesActive(window));
    EXPECT_EQ(QApplication::focusWidget(), second);

    first->setFocus();
    QTimer::singleShot(0, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(Answer::Ok, service.show({MessageKind::Information, "Tax calculation complete.", Buttons::Ok, ""}));
    EXPECT_TRUE(becomesActive(window));
    EXPECT_EQ(QApplication::focusWidget(), first);
}
