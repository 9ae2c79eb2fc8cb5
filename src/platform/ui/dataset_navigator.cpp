/*
 * Moves through one dataset and edits it from a row of tool buttons. A click goes through click(),
 * which asks canRun(), lets beforeAction listeners act, asks again and then calls run(); a
 * database error ends in an error box, and the buttons are set anew either way. canRun() decides
 * both what is enabled and what may run, so run() relies on it for an open dataset. The data
 * source's notices keep the buttons right when other code moves or edits the dataset.
 */
#include "platform/ui/dataset_navigator.h"

#include "platform/db/dataset_editing.h"

#include "platform/ui/catch_up.h"
#include "platform/ui/message_service.h"
#include "platform/ui/row_saves.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace ledgrix::ui {

namespace {

using Button = DatasetNavigator::Button;

struct ButtonLook {
    Button button;
    const char* text;
    const char* hint;
};

constexpr ButtonLook Looks[] = {
    {Button::First, "|<", "First record"},    {Button::Prior, "<", "Prior record"},
    {Button::Next, ">", "Next record"},       {Button::Last, ">|", "Last record"},
    {Button::Insert, "+", "Insert record"},   {Button::Delete, "-", "Delete record"},
    {Button::Edit, "^", "Edit record"},       {Button::Post, "\u2713", "Post edit"},
    {Button::Cancel, "x", "Cancel edit"},     {Button::Refresh, "\u21bb", "Refresh data"},
};

// After a refusal the clerk keeps or drops the changes, or deletes the row
// again, with the navigator's own buttons.
RowSaveWords navigatorWords() {
    return {{}, QStringLiteral("press Post edit again"), QStringLiteral("press Cancel edit"),
            QStringLiteral("press Delete record again")};
}

}  // namespace

DatasetNavigator::DatasetNavigator(QWidget* parent) : QWidget(parent) {
    catchUpOnActivation();
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (const ButtonLook& look : Looks) {
        auto* b = new QToolButton(this);
        b->setText(QString::fromUtf8(look.text));
        b->setToolTip(QString::fromUtf8(look.hint));
        b->setStatusTip(QString::fromUtf8(look.hint));
        // A click leaves the focus in the control being typed in, so using the navigator does not
        // count as leaving that field.
        b->setFocusPolicy(Qt::NoFocus);
        const Button which = look.button;
        connect(b, &QToolButton::clicked, this, [this, which] { click(which); });
        layout->addWidget(b);
        m_buttons[which] = b;
    }
    m_source.onStateChange = [this](db::DataSource&) { updateButtons(); };
    // A notice that names a field is skipped: canRun() looks at the edit state, the cursor's ends
    // and emptiness, not at a field's value.
    m_source.onDataChange = [this](db::DataSource&, const db::Field* f) {
        if (!f) updateButtons();
    };
    updateButtons();
}

// m_source is declared before m_buttons and so destroyed after it; with the callbacks cleared, no
// late notice can walk a map that is gone.
DatasetNavigator::~DatasetNavigator() {
    m_source.onStateChange = nullptr;
    m_source.onDataChange = nullptr;
}

void DatasetNavigator::setDataset(db::Dataset* dataset) {
    m_source.setDataset(dataset);
    updateButtons();
}

// Only the widgets are hidden. click() does not look at m_visible, so code can still run the
// action of a hidden button.
void DatasetNavigator::setVisibleButtons(Buttons buttons) {
    m_visible = buttons;
    for (auto& [which, b] : m_buttons) b->setVisible(m_visible.testFlag(which));
}

QToolButton* DatasetNavigator::button(Button which) const {
    auto it = m_buttons.find(which);
    return it == m_buttons.end() ? nullptr : it->second;
}

bool DatasetNavigator::canRun(Button which) const {
    db::Dataset* ds = dataset();
    if (!ds || !ds->active()) return false;
    const bool editing = db::isEditing(*ds);
    // Only a db::Table can be changed; any other dataset can still be moved through and refreshed.
    const bool table = dynamic_cast<db::Table*>(ds) != nullptr;
    switch (which) {
    case Button::First:
    // By the cursor's ends only: a row's position would cost a walk of the
    // whole set on a large table, at every change of the current row.
    case Button::Prior: return !editing && !ds->isEmpty() && !ds->bof();
    case Button::Next:
    case Button::Last: return !editing && !ds->isEmpty() && !ds->eof();
    // Insert is the one table action that also works on an empty set, where Edit and Delete have
    // no row to act on.
    case Button::Insert: return table && !editing;
    case Button::Delete:
    case Button::Edit: return table && !editing && !ds->isEmpty();
    case Button::Post:
    case Button::Cancel: return editing;
    case Button::Refresh: return !editing;
    }
    return false;
}

void DatasetNavigator::updateButtons() {
    for (auto& [which, b] : m_buttons) b->setEnabled(canRun(which));
}

// Call only after canRun(): the dataset is dereferenced unchecked. False means the clerk declined
// the deletion; a database error leaves as an exception.
bool DatasetNavigator::run(Button which) {
    db::Dataset& ds = *dataset();
    auto* table = dynamic_cast<db::Table*>(&ds);
    const bool moves = which == Button::First || which == Button::Prior || which == Button::Next ||
                       which == Button::Last || which == Button::Refresh;
    if (moves) catchUpWithOthers();  // over the rows as they are stored now
    switch (which) {
    case Button::First: ds.first(); break;
    case Button::Prior: ds.prior(); break;
    case Button::Next: ds.next(); break;
    case Button::Last: ds.last(); break;
    case Button::Insert: table->insert(); break;
    case Button::Edit:
        editRow(*table, navigatorWords());
        catchUpWithOthers();  // the edit has read its record; the lists beside it catch up
        break;
    case Button::Post: m_post ? m_post(*table) : postRow(*table, navigatorWords()); break;
    case Button::Cancel: table->cancel(); break;
    case Button::Delete:
        if (m_confirmDelete && confirm(QStringLiteral("Delete record?"), ui::Buttons::OkCancel) != Answer::Ok)
            return false;
        m_remove ? m_remove(*table) : removeRow(*table, navigatorWords());
        break;
    case Button::Refresh: break;  // caught up above
    }
    return true;
}

void DatasetNavigator::click(Button which) {
    if (!canRun(which)) return;
    Q_EMIT beforeAction(which);
    // A beforeAction slot may have posted, cancelled or closed the dataset, so the first answer no
    // longer counts.
    if (!canRun(which)) return;
    bool done = false;
    try {
        done = run(which);
    } catch (const db::DbError& e) {
        showError(e.message());
    }
    // Also after a failure, since the action may have changed the state before it threw; clicked,
    // in contrast, is sent only for an action that went through.
    updateButtons();
    if (done) Q_EMIT clicked(which);
}

}  // namespace ledgrix::ui
