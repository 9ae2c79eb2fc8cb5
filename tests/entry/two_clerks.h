#pragma once
// What the two-clerks tests key and read: Tab from field to field, the
// editors' Ctrl keys where the focus is, and the boxes a save meets when
// another program changed or deleted the record under edit.

#include "support/key_input.h"

#include <QApplication>
#include <QString>
#include <QWidget>

namespace ledgrix::entry::test {

inline QWidget* focus() { return QApplication::focusWidget(); }

// Tab from field to field until `target` has the focus.
inline bool tabTo(QWidget* target, int limit = 40) {
    for (int i = 0; i < limit && focus() && focus() != target; ++i)
        ledgrix::test::pressTab(focus());
    return focus() == target;
}

// Ctrl and `key` where the focus is.
inline void ctrl(int key) { ledgrix::test::clickKey(focus(), key, Qt::ControlModifier); }

// The box of a save that met another clerk's change to the record.
inline QString changedBox(const QString& what, const QString& changes) {
    return QStringLiteral("Another user changed this %1 while you were editing it: %2. Your changes were not saved. "
                          "The %1 now shows what is stored, with your changes on top: press Save again to keep "
                          "them, or Cancel to drop them.")
        .arg(what, changes);
}

// The same box in a grid whose rows are written by leaving them.
inline QString gridChangedBox(const QString& what, const QString& changes) {
    return QStringLiteral("Another user changed this %1 while you were editing it: %2. Your changes were not saved. "
                          "The %1 now shows what is stored, with your changes on top: leave the row again to keep "
                          "them, or press Esc to drop them.")
        .arg(what, changes);
}

// The box of a save whose record another clerk deleted meanwhile.
inline QString goneBox(const QString& what) {
    return QStringLiteral("The %1 being edited is no longer in the data set; another user may have deleted it. The "
                          "change was not saved.")
        .arg(what);
}

}  // namespace ledgrix::entry::test
