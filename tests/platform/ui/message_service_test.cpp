/*
 * Checks the functions that show boxes and modal dialogs against whichever message service is
 * installed at the time. A scripted service takes over while it is in scope, compares each box
 * with the next expectation, gives the scripted answer and writes down what does not fit.
 * Expectations are therefore set before the call that shows the box, and failures() is read after
 * it. The last tests cover the scoped script, which turns those records into test failures by
 * itself when it goes out of scope.
 */
#include "platform/ui/message_service.h"
#include "support/message_script.h"

#include <QTimer>
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace ledgrix::ui;

namespace {

// Copies the log into a QStringList so that a whole log can be compared in one expectation.
QStringList logList(const ScriptedMessageService& s) {
    return QStringList(s.log().begin(), s.log().end());
}

// Leaves no service installed for the test, and puts back what was there.
class NoService {
public:
    // Installing returns the service that was there before, so one call both clears the slot and
    // fetches what the destructor has to put back.
    NoService() : m_previous(installMessageService(nullptr)) {}
    ~NoService() { installMessageService(m_previous); }

private:
    MessageService* m_previous;
};

}  // namespace

TEST(MessageService, BoxWithoutServiceThrowsNamingTheBox) {
    NoService none;
    // The text of the exception is checked too, which EXPECT_THROW cannot do, so it is caught by
    // hand; FAIL ends the test if nothing was thrown.
    try {
        showError("Disk full");
        FAIL() << "no exception";
    } catch (const std::logic_error& e) {
        EXPECT_EQ(std::string("No message service installed for Error: Disk full"), e.what());
    }
    EXPECT_THROW(confirm("Delete?"), std::logic_error);
    // showModal accepts a QObject, so a timer can play the dialog without a QApplication or a
    // window. Its class name is what the script compares.
    QTimer dialog;
    EXPECT_THROW(showModal(dialog, [] { return 1; }), std::logic_error);
}

TEST(ScriptedMessageService, AnswersBoxesInScriptedOrder) {
    ScriptedMessageService script;
    script.expect(MessageKind::Confirmation, "Delete the current record - Are you sure?", Answer::Yes);
    script.expect(MessageKind::Information, "Alias Location Changed");
    script.expect(MessageKind::Warning, "Save changes?", Answer::Cancel);

    EXPECT_EQ(Answer::Yes, confirm("Delete the current record - Are you sure?"));
    showInformation("Alias Location Changed", "Ledgrix");
    EXPECT_EQ(Answer::Cancel, showWarning("Save changes?", Buttons::YesNoCancel));

    EXPECT_EQ(QStringList(), script.failures());
    EXPECT_EQ(QStringList({"Confirmation: Delete the current record - Are you sure?",
                           "Information: Alias Location Changed", "Warning: Save changes?"}),
              logList(script));
    // An assertion that ends the test, because the next lines index into the list.
    ASSERT_EQ(3u, script.boxes().size());
    // confirm() was called without naming buttons, so this pins its default set.
    EXPECT_EQ(Buttons::YesNo, script.boxes()[0].buttons);
    EXPECT_EQ(QString("Ledgrix"), script.boxes()[1].caption);
}

// A box nobody scripted still gets an answer, so the code under test can run on: No for a Yes/No
// box, Cancel where there is a Cancel button.
TEST(ScriptedMessageService, UnexpectedBoxIsRecordedAndAnsweredSafely) {
    ScriptedMessageService script;
    EXPECT_EQ(Answer::No, confirm("Save changes"));
    EXPECT_EQ(Answer::Cancel, showWarning("Proceed?", Buttons::OkCancel));
    EXPECT_EQ(QStringList({"Unexpected box: Confirmation: Save changes",
                           "Unexpected box: Warning: Proceed?"}),
              script.failures());
}

TEST(ScriptedMessageService, MismatchIsRecordedWithBothTexts) {
    ScriptedMessageService script;
    script.expect(MessageKind::Error, "Invalid date", Answer::Ok);
    script.expect(MessageKind::Confirmation, "Cancel entry", Answer::Yes);
    // Only the full stop differs, which is enough for a mismatch. The box still uses up its
    // expectation, so the confirmation below meets the second one.
    showError("Invalid date.");
    EXPECT_EQ(Answer::Yes, confirm("Cancel entry"));  // the script goes on after a mismatch
    EXPECT_EQ(QStringList({"Expected Error: Invalid date, got Error: Invalid date."}),
              script.failures());
}

TEST(ScriptedMessageService, WrongKindIsAMismatch) {
    ScriptedMessageService script;
    script.expect(MessageKind::Warning, "Cancel entry", Answer::Yes);
    // The scripted Yes is not handed out when the kind differs; the caller gets No, as for an
    // unexpected box.
    EXPECT_EQ(Answer::No, confirm("Cancel entry"));
    EXPECT_EQ(QStringList({"Expected Warning: Cancel entry, got Confirmation: Cancel entry"}),
              script.failures());
}

TEST(ScriptedMessageService, AnswerThatIsNoButtonOfTheBoxIsRecorded) {
    ScriptedMessageService script;
    script.expect(MessageKind::Information, "Done", Answer::Yes);
    showInformation("Done");
    EXPECT_EQ(QStringList({"Scripted answer Yes is not a button of Information: Done"}),
              script.failures());
}

TEST(ScriptedMessageService, UnmetExpectationIsRecorded) {
    ScriptedMessageService script;
    script.expect(MessageKind::Information, "Alias was not changed");
    script.expectModal("QTimer", [](QObject&) { return 1; });
    // Boxes and modal dialogs wait in one script, and both count as open until shown; failures()
    // then lists them in the order they were scripted.
    EXPECT_FALSE(script.allSatisfied());
    EXPECT_EQ(QStringList({"Expected but never shown: Information: Alias was not changed",
                           "Expected but never shown: Modal: QTimer"}),
              script.failures());
}

TEST(ScriptedMessageService, ModalHandlerGetsTheDialogAndGivesTheResult) {
    ScriptedMessageService script;
    QTimer dialog;
    dialog.setObjectName("EditCompany");
    QString seen;
    script.expectModal("QTimer", [&](QObject& d) {
        seen = d.objectName();
        return 1;
    });
    bool execRan = false;
    EXPECT_EQ(1, showModal(dialog, [&] {
                  execRan = true;
                  return 0;
              }));
    EXPECT_EQ(QString("EditCompany"), seen);
    EXPECT_FALSE(execRan);  // the script stands in for the modal loop
    EXPECT_EQ(QStringList({"Modal: QTimer"}), logList(script));
    EXPECT_TRUE(script.allSatisfied());
}

TEST(ScriptedMessageService, ModalOfAnotherClassIsAMismatch) {
    ScriptedMessageService script;
    script.expectModal("TEditCompany", [](QObject&) { return 1; });
    QTimer dialog;
    // Both the handler and the loop would return 1, so the 0 shows that neither gave the result.
    EXPECT_EQ(0, showModal(dialog, [] { return 1; }));
    EXPECT_EQ(QStringList({"Expected Modal: TEditCompany, got Modal: QTimer"}), script.failures());
}

TEST(ScriptedMessageService, ScriptsNestAndRestoreThePreviousService) {
    ScriptedMessageService outer;
    outer.expect(MessageKind::Information, "outer");
    {
        // The inner script takes the place of the outer one until the end of this block, so its
        // box reaches neither the outer expectations nor the outer log.
        ScriptedMessageService inner;
        inner.expect(MessageKind::Information, "inner");
        showInformation("inner");
        EXPECT_TRUE(inner.allSatisfied());
    }
    showInformation("outer");
    EXPECT_TRUE(outer.allSatisfied());
    EXPECT_EQ(QStringList({"Information: outer"}), logList(outer));
}

TEST(ScopedMessageScript, PassesWhenTheScriptIsMet) {
    ledgrix::test::ScopedMessageScript script;
    script.expect(MessageKind::Confirmation, "Save changes?", Answer::Yes);
    EXPECT_EQ(Answer::Yes, confirm("Save changes?"));
}

TEST(ScopedMessageScript, ReportsAnExpectationNeverMet) {
    // The script is declared inside the block because its destructor reports the unmet
    // expectation; the macro only catches failures raised before the block ends.
    EXPECT_NONFATAL_FAILURE(
        {
            ledgrix::test::ScopedMessageScript script;
            script.expect(MessageKind::Information, "Alias Location Changed");
        },
        "Expected but never shown: Information: Alias Location Changed");
}

TEST(ScopedMessageScript, ReportsAnUnexpectedBoxWithTheLog) {
    EXPECT_NONFATAL_FAILURE(
        {
            ledgrix::test::ScopedMessageScript script;
            showError("Key violation");
        },
        "Unexpected box: Error: Key violation\nBoxes shown:\n  Error: Key violation");
}
