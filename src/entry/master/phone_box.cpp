/*
 * Tests keys typed into a phone box against a fixed mask, with ValidPhoneNumber judging each by
 * its caret position.
 */
#include "entry/master/phone_box.h"

#include "data/utility_proc.h"
#include "platform/ui/key_filter.h"

namespace ledgrix::entry {

bool phoneBoxKeyPress(QLineEdit& edit, const QKeyEvent& event) {
    // A null character means the key is refused.
    return ui::maskedKeyPress(edit, event, QStringLiteral("000-000-0000"), [](QChar key, int caret) {
        return !data::TUtilityProcForm::ValidPhoneNumber(key, caret, true).isNull();
    });
}

}  // namespace ledgrix::entry
