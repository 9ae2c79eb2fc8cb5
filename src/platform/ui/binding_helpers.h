#pragma once
// Helpers the field bindings share (not for use outside the bindings).

#include <QLabel>
#include <QString>
#include <QWidget>

namespace ledgrix::ui::detail {

// Sets a flag for a scope and puts back its old value.
class FlagScope {
public:
    explicit FlagScope(bool& flag) : m_flag(flag), m_old(flag) { m_flag = true; }
    ~FlagScope() { m_flag = m_old; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& m_flag;
    bool m_old;
};

// A caption as it reads: the accelerator marks gone, "&&" read as "&".
inline QString withoutAccelerator(QString text) {
    return text.replace(QStringLiteral("&&"), QStringLiteral("\x01")).remove(u'&').replace(u'\x01', u'&');
}

// The control's accessible name, else the text of the label that names it
// (its buddy) without the accelerator mark and a closing colon; "" when it
// has neither.
inline QString captionOf(const QWidget* control) {
    if (!control->accessibleName().isEmpty())
        return control->accessibleName();
    for (const QLabel* label : control->window()->findChildren<QLabel*>()) {
        if (label->buddy() != control)
            continue;
        QString text = withoutAccelerator(label->text()).trimmed();
        if (text.endsWith(u':'))
            text.chop(1);
        return text;
    }
    return QString();
}

}  // namespace ledgrix::ui::detail
