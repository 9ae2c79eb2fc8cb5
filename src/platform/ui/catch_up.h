#pragma once
// Lists and forms over stored rows catch up with what other programs saved
// (db::Session::catchUp, one cheap look at SQLite's data_version per data
// set): when one of the program's windows becomes active again, and when the
// clerk moves in a list or starts an edit. The datasets then read their rows
// again and their controls show them (DataSource::onRowsReread); widgets
// filled without a dataset (the check trees) hear it from catchUpNotifier().

#include <QObject>
#include <functional>

class QWidget;

namespace ledgrix::ui {

// Catches up now. Outside a transaction only; a data set that cannot be read
// this moment is looked at again the next time.
void catchUpWithOthers();
// Installs, once for the program, the watch that catches up when a window
// becomes active again. The data-aware controls install it as they are made.
void catchUpOnActivation();

class CatchUpNotifier final : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

Q_SIGNALS:
    // A catch-up found that other programs saved; the datasets have read
    // their rows again by now.
    void othersSaved();
};

// The program's one notifier.
CatchUpNotifier& catchUpNotifier();

// `list` (a grid, a list of choices) catches up as the clerk steps into it
// by Tab or mouse, clicks or scrolls in it, or moves in it by key, before the
// step acts: a row another program added or deleted shows then, as the
// clerk's step acts on the rows stored now. With `mayCatchUp`, only a step
// for which it gives true catches up.
void catchUpAsTheClerkSteps(QWidget* list, std::function<bool()> mayCatchUp = {});

// A list of choices read from stored rows (tractors, drivers, trailers,
// trip codes, states, rate sets) keeps up with what other programs saved:
// `fill` fills `list` (a combo box or a list widget) now and again each
// time a catch-up finds that others
// saved, and it catches up as the clerk steps in (catchUpAsTheClerkSteps),
// so that it offers what is stored at that moment. A box
// whose shown item a binding sets (FieldBinding) shows the field's choice
// after the fill; any other box keeps the item it showed while the list
// still offers it. A list off the screen fills when it is shown again.
// The watch returned is a child of `list`; deleting it ends the watch.
enum class ShownChoice { KeptByText, ShownByBinding };
// With `mayCatchUp`, only a step for which it gives true catches up.
QObject* keepChoicesCaughtUp(QWidget* list, std::function<void()> fill,
                             ShownChoice shown = ShownChoice::KeptByText, std::function<bool()> mayCatchUp = {});

}  // namespace ledgrix::ui
