// Every dialog the main menu shows, opened at its default size as on a
// 1280x800 screen: it fits, no caption is clipped, no "&" shows literally,
// and the Tab chain reaches every visible enabled input. New menu commands
// are covered as they join the menu.
#include "shell_fixture.h"

#include "shell/ledgrix_main.h"
#include "shell/menu_commands.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTextDocument>

namespace ledgrix::test {
namespace {

constexpr int ScreenWidth = 1280;
constexpr int ScreenHeight = 800;

// The text a caption shows: "&&" as "&", a single "&" marks the access key.
QString shownText(const QString& text) {
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'&' && i + 1 < text.size()) {
            if (text[i + 1] == u'&')
                shown += u'&';
            ++i;
            shown += text[i] == u'&' ? QString() : QString(text[i]);
            continue;
        }
        shown += text[i];
    }
    return shown;
}

bool marksAccessKey(const QString& text) {
    for (qsizetype i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == u'&' && text[i + 1] == u'&') {
            ++i;
            continue;
        }
        if (text[i] == u'&') return true;
    }
    return false;
}

QString nameOf(const QWidget* w) {
    return QString::fromLatin1(w->metaObject()->className()) + u' ' +
           (w->objectName().isEmpty() ? QStringLiteral("<unnamed>") : w->objectName());
}

QStringList layoutProblems(QDialog& dialog) {
    QStringList problems;
    if (dialog.width() > ScreenWidth || dialog.height() > ScreenHeight)
        problems << QStringLiteral("does not fit: %1x%2").arg(dialog.width()).arg(dialog.height());
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
        if (!label->isVisibleTo(&dialog) || label->text().isEmpty() || Qt::mightBeRichText(label->text()))
            continue;
        if (marksAccessKey(label->text()) && !label->buddy())
            problems << nameOf(label) + QStringLiteral(" shows \"&\": ") + label->text();
        if (label->wordWrap())
            continue;
        const QString text = label->buddy() ? shownText(label->text()) : label->text();
        for (const QString& line : text.split(u'\n'))
            if (label->fontMetrics().horizontalAdvance(line) > label->contentsRect().width())
                problems << nameOf(label) + QStringLiteral(" clipped: ") + line;
    }
    for (QAbstractButton* button : dialog.findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(&dialog) || button->text().isEmpty())
            continue;
        if (button->sizeHint().width() > button->width())
            problems << nameOf(button) + QStringLiteral(" clipped: ") + button->text();
    }
    // The Tab chain from the dialog round to itself.
    QSet<QWidget*> chain;
    for (QWidget* w = dialog.nextInFocusChain(); w && w != &dialog; w = w->nextInFocusChain())
        chain.insert(w);
    for (QWidget* w : dialog.findChildren<QWidget*>()) {
        if (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisibleTo(&dialog) || !w->isEnabled() || w->focusProxy())
            continue;
        if (!chain.contains(w))
            problems << nameOf(w) + QStringLiteral(" is left out of the Tab chain");
    }
    return problems;
}

// Answers every box safely and checks every dialog shown modally.
class CheckingMessages final : public ui::MessageService {
public:
    CheckingMessages() : m_previous(ui::installMessageService(this)) {}
    ~CheckingMessages() override { ui::installMessageService(m_previous); }

    ui::Answer show(const ui::MessageBox& box) override {
        return box.buttons == ui::Buttons::YesNo ? ui::Answer::No : ui::Answer::Ok;
    }
    int showModal(QObject& object, const std::function<int()>&) override {
        auto* dialog = qobject_cast<QDialog*>(&object);
        if (!dialog)
            return 0;
        dialog->show();
        QApplication::processEvents();
        const QString className = QString::fromLatin1(dialog->metaObject()->className());
        checked << className;
        for (const QString& p : layoutProblems(*dialog))
            problems << className + QStringLiteral(": ") + p;
        dialog->hide();
        return 0;
    }

    QStringList checked;
    QStringList problems;

private:
    ui::MessageService* m_previous;
};

class DialogLayoutTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        makeTables();
        addCompany();
        openDatabase();
        sql(QStringLiteral("INSERT INTO zynTruck (TruckKey, TruckID) VALUES (1, 'T1')"));
        sql(QStringLiteral("INSERT INTO zynTrailer (TrailerKey, TrailerId) VALUES (1, 'L1')"));
        sql(QStringLiteral("INSERT INTO zynDriver (DriverKey, LastName) VALUES (1, 'Doe')"));
        sql(QStringLiteral("INSERT INTO zynTrip (TripKey, TruckNo) VALUES (1, 1)"));
    }
};

TEST_F(DialogLayoutTest, EveryMenuDialogFitsReadsAndTabsThroughItsInputs) {
    CheckingMessages messages;
    for (const shell::MenuCommand* command : shell::allCommands()) {
        if (command->kind != shell::CommandKind::Standard || !command->dialog)
            continue;
        mainWindow().runCommand(*command);
    }
    EXPECT_GT(messages.checked.size(), 20);
    EXPECT_EQ(messages.problems.join(u'\n').toStdString(), "");
}

}  // namespace
}  // namespace ledgrix::test
