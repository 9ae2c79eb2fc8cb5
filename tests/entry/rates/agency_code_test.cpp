// A tax agency is kept only under a code of the jurisdiction list.
#include "entry/states_fixture.h"

#include "entry/master/company_editor.h"
#include "entry/rates/edit_state.h"
#include "support/key_input.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>

namespace ledgrix::entry::test {
namespace {

using ui::MessageKind;

// Types agency codes into the state editor and checks that saving keeps only those of the
// jurisdiction list, with a message naming each refused code. The global preferences point at the
// fixture's own record for the length of a test.
class AgencyCodeTest : public StatesTest {
protected:
    AgencyCodeTest() { setGlobalPreferencesTarget(&prefs); }
    ~AgencyCodeTest() override { setGlobalPreferencesTarget(nullptr); }
};

TEST_F(AgencyCodeTest, ACodeOutsideTheJurisdictionListIsRefused) {
    struct Case {
        const char* code;
        bool stored;
    };
    // HI is a real state but is refused too, so the list decides. The lower-case "ne" is accepted.
    for (const Case& c : {Case{"ZZ", false}, Case{"HI", false}, Case{"ne", true}}) {
        SCOPED_TRACE(c.code);
        TEditState dialog;
        dialog.show();
        dialog.AddBtn->click();
        ledgrix::test::clickKeys(dialog.StateIdEdit, QString::fromLatin1(c.code));
        ledgrix::test::clickKeys(dialog.AgencyEdit, QStringLiteral("Revenue Department"));
        if (!c.stored)
            script.expect(MessageKind::Error,
                          QStringLiteral("'%1' is not a state or province code. Enter a code of the jurisdiction list.")
                              .arg(QString::fromLatin1(c.code).toUpper()));
        dialog.SaveBtn->click();
        script.verify();
        // A refused save leaves the table out of Browse; the cancel below then clears the entry
        // for the next pass.
        EXPECT_EQ(states().state() == db::Dataset::State::Browse, c.stored);
        if (states().state() != db::Dataset::State::Browse)
            states().cancel();
    }
    // Three attempts, one row: only "ne" was kept.
    EXPECT_EQ(states().recordCount(), 1);
}

}  // namespace
// The box of an unknown code, word for word.
TEST(AgencyCodeBoxTexts, AnUnknownCodeIsNamed) {
    // Called without a dialog or fixture.
    EXPECT_EQ(StateAgencyEditor::unknownCodeText(QStringLiteral("ZZ")),
              QStringLiteral("'ZZ' is not a state or province code. Enter a code of the jurisdiction list."));
}

}  // namespace ledgrix::entry::test
