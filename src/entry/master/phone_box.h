#pragma once
// The phone and fax boxes of the entry dialogs: typed keys must fit
// "000-000-0000" (ValidPhoneNumber with the area code); the dashes are
// stepped over as the digits are typed, and typing replaces a selection.

class QKeyEvent;
class QLineEdit;

namespace ledgrix::entry {

// A key pressed in a phone box; true when it is refused and goes no further.
bool phoneBoxKeyPress(QLineEdit& edit, const QKeyEvent& event);

}  // namespace ledgrix::entry
