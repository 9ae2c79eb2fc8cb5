// The bindings of a field to a list of choices: a combo box of given or
// sourced items, a group of radio buttons, and a combo looking up its items
// in another table. Declared with the other field bindings.
#include "platform/ui/field_binding.h"

#include "platform/db/dataset_editing.h"
#include "platform/ui/catch_up.h"
#include "platform/ui/field_text.h"
#include "platform/ui/key_filter.h"
#include "platform/ui/binding_helpers.h"
#include "platform/ui/message_service.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTimer>

namespace ledgrix::ui {

using detail::captionOf;
using detail::FlagScope;


// ---- ComboBinding ---------------------------------------------------------

namespace {

// A list of choices catches up at the clerk's steps into it only while the
// row it chooses for is not being edited: the other datasets of the form
// then move to the rows stored once that row is saved, so that a line for a
// trip another program deleted is refused rather than stored for another.
bool notEditing(const db::Dataset* ds) { return !ds || !isEditing(*ds); }

// Shows the item at `index` (-1: none) without firing the combo's signals; a
// typed text that is no listed code stays shown as the field holds it.
void showItem(QComboBox& combo, int index, const db::Field* f) {
    const QSignalBlocker block(&combo);
    combo.setCurrentIndex(index);
    // Has to follow setCurrentIndex, which clears the edit's text for -1. Setting the text by code
    // does not fire the edit's textEdited, so nothing is written back to the field.
    if (combo.isEditable() && index < 0) combo.setEditText(f && !f->isNull() ? f->asString() : QString());
}

}  // namespace

ComboBinding::ComboBinding(QComboBox* combo, db::Dataset& dataset, const QString& fieldName,
                           const QStringList& items, const QStringList& values)
    : FieldBinding(combo, dataset, fieldName), m_combo(combo) {
    // activated comes from the user's choice and not from setCurrentIndex, so showing a record
    // does not write to it.
    connect(combo, &QComboBox::activated, this, &ComboBinding::picked);
    setItems(items, values);
}

void ComboBinding::setItems(const QStringList& items, const QStringList& values) {
    // The items must stay in step with the combo's rows, because picked and showField exchange
    // plain indexes with it. `values` is either empty, when the texts themselves are stored, or
    // runs parallel to `items`.
    m_items = items;
    m_values = values;
    if (m_combo) {
        const QSignalBlocker block(m_combo);
        m_combo->clear();
        m_combo->addItems(items);
    }
    // Refilling the combo lost its selection; this finds the field's item again in the new list.
    refresh();
}

void ComboBinding::setItemSource(std::function<Choices()> source) {
    if (!m_combo) return;
    // Deleting the former watch ends its refills, which would otherwise go on putting the old
    // source's items in the box. On the first call there is nothing to delete.
    delete m_choiceWatch;  // the source given before
    // The fill runs once before this call returns, so the box already holds the source's items
    // when setItemSource ends.
    m_choiceWatch = keepChoicesCaughtUp(
        m_combo,
        [this, source = std::move(source)] {
            const Choices choices = source();
            setItems(choices.items, choices.values);
        },
        ShownChoice::ShownByBinding, [this] { return notEditing(this->dataset()); });
}

QString ComboBinding::storedValue(int index) const {
    if (index < 0 || index >= m_items.size()) return QString();
    // With items "Yes", "No" and values "Y", "N", index 1 gives "N"; without values it gives "No".
    // An index beyond a shorter value list gives an empty string.
    return m_values.isEmpty() ? m_items[index] : m_values.value(index);
}

int ComboBinding::itemOf(const db::Value& value) const {
    if (value.isNull()) return -1;
    const QString stored = value.toString();
    // An exact match anywhere in the list goes before one that differs in case: with "a" and "A"
    // stored, "A" gives index 1, though the second pass alone would stop at 0.
    for (int i = 0; i < m_items.size(); ++i)
        if (storedValue(i) == stored) return i;
    for (int i = 0; i < m_items.size(); ++i)
        if (storedValue(i).compare(stored, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

QString ComboBinding::shownText(const db::Value& value) const {
    const int index = itemOf(value);
    return index >= 0 ? m_items.at(index) : value.toString();
}

void ComboBinding::showField(const db::Field* f) {
    if (!m_combo) return;
    showItem(*m_combo, f ? itemOf(f->value()) : -1, f);
}

void ComboBinding::applyReadOnly(bool ro) {
    if (m_combo) m_combo->setEnabled(!ro);
}

void ComboBinding::picked(int index) {
    if (busy()) return;
    const std::optional<db::Field> f = field();
    // With no field or no item there is nothing to write, and refresh puts the box back to what
    // the field holds.
    if (!f || index < 0) {
        refresh();
        return;
    }
    // When the text gives no value for the field's type, the record stays untouched and refresh
    // takes back the item just picked.
    const std::optional<db::Value> value = valueFromText(f->type(), storedValue(index));
    if (value)
        writeValue(*value);
    else
        refresh();
}

// ---- RadioGroupBinding ----------------------------------------------------

RadioGroupBinding::RadioGroupBinding(QButtonGroup* group, db::Dataset& dataset, const QString& fieldName,
                                     const QStringList& values)
    : FieldBinding(group, dataset, fieldName), m_group(group), m_values(values) {
    group->setExclusive(true);
    // Button ids serve as indexes into m_values, so the group's buttons must be numbered from 0 in
    // the order of the values. idClicked comes from clicks, not from the setChecked calls in
    // showField.
    connect(group, &QButtonGroup::idClicked, this, [this](int id) {
        if (busy()) return;
        const std::optional<db::Field> f = field();
        std::optional<db::Value> value;
        if (f && id >= 0 && id < m_values.size()) value = valueFromText(f->type(), m_values[id]);
        if (value)
            writeValue(*value);
        else
            refresh();
    });
    refresh();
}

QString RadioGroupBinding::shownText(const db::Value& value) const {
    // The comparison is exact: a stored "y" finds no button for "Y", unlike in
    // ComboBinding::itemOf, and is then shown as it stands.
    const int id = value.isNull() ? -1 : static_cast<int>(m_values.indexOf(value.toString()));
    QAbstractButton* button = m_group && id >= 0 ? m_group->button(id) : nullptr;
    return button ? detail::withoutAccelerator(button->text()) : value.toString();
}

void RadioGroupBinding::showField(const db::Field* f) {
    if (!m_group) return;
    // QButtonGroup numbers buttons by itself from -2 downwards, so -1 leaves them all unchecked
    // for a null or unlisted value.
    const int id = f && !f->isNull() ? static_cast<int>(m_values.indexOf(f->asString())) : -1;
    // An exclusive group cannot uncheck its last button; lift it meanwhile.
    m_group->setExclusive(false);
    for (QAbstractButton* b : m_group->buttons()) {
        const QSignalBlocker block(b);
        b->setChecked(m_group->id(b) == id);
    }
    m_group->setExclusive(true);
}

void RadioGroupBinding::applyReadOnly(bool ro) {
    if (!m_group) return;
    for (QAbstractButton* b : m_group->buttons()) b->setEnabled(!ro);
}

// ---- LookupComboBinding ---------------------------------------------------

LookupComboBinding::LookupComboBinding(QComboBox* combo, db::Dataset& dataset, const QString& fieldName,
                                       db::Dataset& lookup, const QString& keyField,
                                       const QString& listField)
    : FieldBinding(combo, dataset, fieldName),
      m_combo(combo),
      m_lookupSource(&lookup),
      m_keyField(keyField),
      m_listField(listField) {
    connect(combo, &QComboBox::activated, this, &LookupComboBinding::picked);
    m_lookupSource.onStateChange = [this](db::DataSource& s) {
        const bool open = s.dataset() && s.dataset()->active();
        // m_listedRows is -1 while nothing is listed. Opening or closing the lookup therefore
        // reloads the list, while a change between browsing and editing a listed lookup does not.
        if (open != (m_listedRows >= 0)) reloadList();
    };
    m_lookupSource.onDataChange = [this](db::DataSource& s, const db::Field* changed) {
        if (changed || !s.dataset() || !s.dataset()->active()) return;
        // Comparing the row counts keeps a mere move through the lookup's records from rebuilding
        // the list, yet catches rows added or deleted.
        if (s.dataset()->state() == db::Dataset::State::Browse &&
            s.dataset()->recordCount() != m_listedRows)
            reloadList();
    };
    // The fill runs at once, so this is also the first load of the list; a closed lookup leaves it
    // empty until onStateChange sees it open.
    keepChoicesCaughtUp(
        combo,
        [this] {
            // A lookup row being edited here keeps the list as it is until it is posted.
            const db::Dataset* list = m_lookupSource.dataset();
            if (!list || !list->active() || list->state() == db::Dataset::State::Browse) reloadList();
        },
        ShownChoice::ShownByBinding, [this] { return notEditing(this->dataset()); });
}

void LookupComboBinding::reloadList() {
    m_keys.clear();
    // Stays -1 unless the lookup is open and browsing, which tells the handlers above that nothing
    // is listed.
    m_listedRows = -1;
    QStringList texts;
    db::Dataset* lookup = m_lookupSource.dataset();
    if (lookup && lookup->active() && lookup->state() == db::Dataset::State::Browse) {
        m_listedRows = lookup->recordCount();
        if (!lookup->isEmpty()) {
            // The walk below moves the lookup's own cursor. Its controls stay disabled until the
            // block ends, after the bookmark is restored, so they do not follow the walk.
            db::Dataset::ControlsDisabled quiet(*lookup);
            const db::Bookmark here = lookup->bookmark();
            // Both fields are fetched once and read again for each row, giving the values of the
            // record the cursor is on.
            const db::Field key = lookup->field(m_keyField);
            const db::Field shown = lookup->field(m_listField);
            for (lookup->first(); !lookup->eof(); lookup->next()) {
                m_keys.push_back(key.value());
                texts << fieldDisplayText(shown);
                // Reloading does not clear this map, so shownText can still name a key whose row
                // has left the list.
                m_listedBefore.insert(m_keys.back().toString(), texts.back());
            }
            if (lookup->bookmarkValid(here)) lookup->gotoBookmark(here);
        }
    }
    if (m_combo) {
        const QSignalBlocker block(m_combo);
        m_combo->clear();
        m_combo->addItems(texts);
    }
    // Selects the field's row again by its key, since its index may have changed with the new
    // list.
    refresh();
}

int LookupComboBinding::keyIndex(const db::Value& v) const {
    if (v.isNull()) return -1;
    const QString text = v.toString();
    for (std::size_t i = 0; i < m_keys.size(); ++i)
        if (m_keys[i] == v || m_keys[i].toString() == text) return static_cast<int>(i);
    return -1;
}

QString LookupComboBinding::shownText(const db::Value& value) const {
    const int index = keyIndex(value);
    if (index >= 0 && m_combo) return m_combo->itemText(index);
    // A key the list offered before (a record since deleted) reads as it did.
    return m_listedBefore.value(value.toString(), value.toString());
}

void LookupComboBinding::showField(const db::Field* f) {
    if (!m_combo) return;
    showItem(*m_combo, f ? keyIndex(f->value()) : -1, f);
}

void LookupComboBinding::setTypedCodes(CodeRefusal refusal) {
    m_refusal = std::move(refusal);
    if (!m_combo) return;
    // Comes first, because it creates the line edit that the connection below needs.
    m_combo->setEditable(true);
    // Inserting typed text as a new item would leave the combo with a row that has no entry in
    // m_keys.
    m_combo->setInsertPolicy(QComboBox::NoInsert);
    m_combo->setCompleter(nullptr);
    // Keys reach the box first (its edit's focus proxy), which hands them to the edit.
    m_combo->installEventFilter(this);
    connect(m_combo->lineEdit(), &QLineEdit::textEdited, this, &LookupComboBinding::typed);
    refresh();
}

int LookupComboBinding::itemOf(const QString& text) const {
    // MatchFixedString compares whole texts without regard to case, so " ab " finds "AB" but not
    // "ABC".
    return m_combo ? m_combo->findText(text.trimmed(), Qt::MatchFixedString) : -1;
}

bool LookupComboBinding::holdsNoCode() const {
    // Without a refusal from setTypedCodes the check is off. An empty box is not refused either,
    // as it stands for no choice.
    if (!m_refusal || !m_combo || !m_combo->lineEdit()) return false;
    const QString text = m_combo->lineEdit()->text().trimmed();
    return !text.isEmpty() && itemOf(text) < 0;
}

void LookupComboBinding::refuseTypedText() {
    // While the message is up, a focus change or a call of updateRecord must not refuse the same
    // text a second time.
    FlagScope reporting(m_reporting);
    showError(m_refusal(m_combo->lineEdit()->text().trimmed(), captionOf(m_combo)));
}

bool LookupComboBinding::updateRecord() {
    // Gives false only after the clerk has seen the message and the focus has been sent back to
    // the box.
    if (!holdsNoCode() || m_reporting) return true;
    refuseTypedText();
    focusControl();
    return false;
}

bool LookupComboBinding::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusOut && m_combo && watched == m_combo) {
        // The clerk leaving for another control of the window (Tab, a click,
        // an access key); a box or a pop-up taking the focus, or the form
        // moving it, is no leaving.
        const auto reason = static_cast<const QFocusEvent*>(event)->reason();
        const bool clerkLeaves = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                                 reason == Qt::MouseFocusReason || reason == Qt::ShortcutFocusReason;
        if (!m_reporting && !busy() && clerkLeaves && m_combo->window()->isActiveWindow() && holdsNoCode()) {
            refuseTypedText();
            // The focus is still on its way to the other control during FocusOut, so taking it
            // back waits for the event loop. With the combo as context, the call is dropped if the
            // combo is destroyed first.
            QTimer::singleShot(0, m_combo, [combo = m_combo] {
                if (combo) combo->setFocus();
            });
        }
        return FieldBinding::eventFilter(watched, event);
    }
    if (event->type() != QEvent::KeyPress || !m_combo || watched != m_combo || !m_combo->lineEdit())
        return FieldBinding::eventFilter(watched, event);
    const auto* key = static_cast<const QKeyEvent*>(event);
    const QString typedKey = key->text();
    // Editing keys and shortcuts such as Backspace, the arrows or Ctrl+C go through unchecked; the
    // test below is for single printable characters.
    if (typedKey.size() != 1 || !typedKey.at(0).isPrint() || (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
        return false;
    TypedText t = typedText(*m_combo->lineEdit());
    // Builds the text as it would read after the key: "AC" with the caret at 1 and the key "b"
    // gives "ABC", and the key passes if some item starts with that.
    const QString next = t.text.insert(t.caret, typedKey).toUpper();
    for (int i = 0; i < m_combo->count(); ++i)
        if (m_combo->itemText(i).startsWith(next, Qt::CaseInsensitive))
            return false;
    QApplication::beep();
    // Swallows the key, so the edit does not change and typed is not called.
    return true;
}

void LookupComboBinding::typed(const QString& text) {
    if (busy() || !m_combo) return;
    QLineEdit* edit = m_combo->lineEdit();
    if (text != text.toUpper()) {
        // setText moves the cursor to the end, so a letter typed in the middle needs the old place
        // put back. It does not fire textEdited, so typed does not call itself.
        const int cursor = edit->cursorPosition();
        edit->setText(text.toUpper());
        edit->setCursorPosition(cursor);
    }
    const QString code = edit->text().trimmed();
    const int index = itemOf(code);
    if (index >= 0 && index < itemCount()) {
        const QSignalBlocker block(m_combo);
        m_combo->setCurrentIndex(index);
    }
    // Each edit writes at once: a listed code gives its key, an empty box an empty value, and
    // other text is stored as typed. With "AB" listed, typing "A" writes the text "A" and adding
    // "B" then writes the key of "AB". A text left unfinished is refused in updateRecord or when
    // the clerk leaves the box.
    writeValue(index >= 0 && index < itemCount() ? m_keys[static_cast<std::size_t>(index)]
               : code.isEmpty()                  ? db::Value()
                                                 : db::Value(code));
}

void LookupComboBinding::applyReadOnly(bool ro) {
    if (m_combo) m_combo->setEnabled(!ro);
}

void LookupComboBinding::picked(int index) {
    if (busy()) return;
    // An index without an entry in m_keys writes nothing, and the box goes back to the field's own
    // item.
    if (index < 0 || index >= itemCount()) {
        refresh();
        return;
    }
    writeValue(m_keys[static_cast<std::size_t>(index)]);
}

}  // namespace ledgrix::ui
