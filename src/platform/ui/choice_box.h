#pragma once
// A message box whose buttons say what they do ("Restore from Backup...",
// "Quit") instead of Yes / No / Cancel. It goes through the installed message
// service like any box and is answered with the standard answer of the
// button in that place; the service that draws the box reads the texts for
// the buttons while it is shown.

#include "platform/ui/message_service.h"

#include <QStringList>

namespace ledgrix::ui {

// `buttonTexts` name the buttons of `buttons` in their order (Yes, No,
// Cancel; Ok, Cancel; Retry, Cancel).
Answer offerChoices(MessageKind kind, const QString& text, Buttons buttons, const QStringList& buttonTexts,
                    const QString& caption = QString());

// The button texts of the box being shown now; empty for a standard box.
const QStringList& shownButtonTexts();

}  // namespace ledgrix::ui
