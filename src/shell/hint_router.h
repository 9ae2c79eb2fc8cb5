#pragma once
// The application's hint handler: every control's hint (Qt's status tip) goes
// to the utility holder's hint status bar, which is the status bar of the form
// that is open.

namespace ledgrix::shell {

// Installs the handler on the application object; a second call does nothing.
void installHintRouter();

}  // namespace ledgrix::shell
