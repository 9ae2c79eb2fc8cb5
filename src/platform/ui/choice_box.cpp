#include "platform/ui/choice_box.h"

namespace ledgrix::ui {

namespace {

QStringList& current() {
    static QStringList texts;
    return texts;
}

}  // namespace

Answer offerChoices(MessageKind kind, const QString& text, Buttons buttons, const QStringList& buttonTexts,
                    const QString& caption) {
    // Restored on every way out, so that a later standard box never shows these texts.
    struct Shown {
        explicit Shown(const QStringList& texts) : previous(current()) { current() = texts; }
        ~Shown() { current() = previous; }
        QStringList previous;
    } shown(buttonTexts);
    MessageBox box;
    box.kind = kind;
    box.text = text;
    box.buttons = buttons;
    box.caption = caption;
    return messages().show(box);
}

const QStringList& shownButtonTexts() {
    return current();
}

}  // namespace ledgrix::ui
