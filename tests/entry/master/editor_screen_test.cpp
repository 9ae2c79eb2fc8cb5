// The master-data editors on the clerk's 1280x800 screen stay inside it
// whatever their grids come to show: each save may widen the grid to the
// rows it brought, and the window stays on the screen, Close with it.
#include "entry/master/company_editor.h"
#include "entry/master/edit_driver.h"
#include "entry/master/edit_trailer.h"
#include "entry/editors_fixture.h"
#include "support/key_input.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>

#include <functional>

namespace ledgrix::entry::test {
namespace {

class EditorScreenTest : public EditorsTest {
protected:
    EditorScreenTest() { setGlobalPreferencesTarget(&prefs); }
    ~EditorScreenTest() override { setGlobalPreferencesTarget(nullptr); }

    static QWidget* focused() { return QApplication::focusWidget(); }
    // A new row keyed as a clerk keys it: Ctrl+A, each text in turn with Tab
    // between them, Ctrl+S.
    static void addByKeys(const QStringList& texts) {
        ledgrix::test::clickKey(focused(), Qt::Key_A, Qt::ControlModifier);
        for (qsizetype i = 0; i < texts.size(); ++i) {
            if (i > 0)
                ledgrix::test::pressTab(focused());
            ledgrix::test::clickKeys(focused(), texts.at(i));
        }
        ledgrix::test::clickKey(focused(), Qt::Key_S, Qt::ControlModifier);
        QApplication::processEvents();
    }
    // Where `window` runs off its screen, "" when it is inside.
    static QString offScreen(const QWidget& window) {
        const QRect screen = window.screen()->availableGeometry();
        const QRect frame = window.frameGeometry();
        const QRect close = QRect(window.findChild<QPushButton*>(QStringLiteral("CloseBtn"))->mapToGlobal(QPoint()),
                                  window.findChild<QPushButton*>(QStringLiteral("CloseBtn"))->size());
        if (screen.contains(frame) && screen.contains(close))
            return QString();
        return QStringLiteral("%1 at %2..%3 on a screen %4..%5")
            .arg(window.objectName())
            .arg(frame.left())
            .arg(frame.right())
            .arg(screen.left())
            .arg(screen.right());
    }
};

TEST_F(EditorScreenTest, DriverAndTrailerEditorsStayOnTheScreenSaveAfterSave) {
    ASSERT_EQ(QGuiApplication::primaryScreen()->availableGeometry().size(), QSize(1280, 800));
    struct Case {
        std::function<std::unique_ptr<QDialog>()> open;
        // Two rows, each wider in the grid than anything shown before it.
        QStringList first, second;
    };
    const Case cases[] = {
        {[] { return std::make_unique<TEditDriver>(); },
         {QStringLiteral("MAXIMILIAN"), QString(), QStringLiteral("VANDERWALLENBERG MCALLISTER"),
          QStringLiteral("1200 NORTH INDUSTRIAL PARKWAY SUITE 4")},
         {QStringLiteral("BARTHOLOMEW ALEXANDER"), QStringLiteral("Q"),
          QStringLiteral("OSTERHAUS-FITZGERALD WAINWRIGHT"),
          QStringLiteral("98765 SOUTH WESTERN TRANSPORT BOULEVARD")}},
        {[] { return std::make_unique<TEditTrailer>(); },
         {QStringLiteral("R48-02"), QStringLiteral("GREAT DANE TRAILERS OF SAVANNAH GA"),
          QStringLiteral("EVEREST SS REEFER 53 FOOT TANDEM AXLE")},
         {QStringLiteral("R48-03"), QStringLiteral("WABASH NATIONAL CORPORATION LAFAYETTE"),
          QStringLiteral("DURAPLATE HD COMPOSITE DRY VAN 53 FT X 102")}},
    };
    for (const Case& c : cases) {
        std::unique_ptr<QDialog> dialog = c.open();
        ledgrix::test::showActive(*dialog);
        QApplication::processEvents();
        EXPECT_EQ(offScreen(*dialog).toStdString(), "") << "as it opens";
        const int opened = dialog->frameGeometry().width();
        addByKeys(c.first);
        EXPECT_EQ(offScreen(*dialog).toStdString(), "") << "after the first save";
        addByKeys(c.second);
        EXPECT_EQ(offScreen(*dialog).toStdString(), "") << "after the second save";
        EXPECT_GT(dialog->frameGeometry().width(), opened) << dialog->objectName().toStdString()
                                                           << ": the saves widened the grid";
        dialog->reject();
    }
    EXPECT_EQ(count("SELECT count(*) FROM zyndriver"), 2);
    EXPECT_EQ(count("SELECT count(*) FROM zyntrailer"), 2);
}

}  // namespace
}  // namespace ledgrix::entry::test
