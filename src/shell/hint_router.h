#pragma once
// The application's hint handler: every control's hint (Qt's status tip) goes
// to the status bar of the control's own window (ui::ownStatusBar); in a
// window without one, to the utility holder's hint status bar.

namespace ledgrix::shell {

// Installs the handler on the application object; a second call does nothing.
void installHintRouter();

}  // namespace ledgrix::shell
