/*
 * Ties form controls to single fields of a dataset, in both directions. Notices from the data
 * source reach followRecord(), and refresh() then has the derived class show the field; what the
 * clerk enters goes through writeValue(), which starts the edit if needed and sets the field.
 * m_showing and m_writing mark which direction is under way, so that filling a control is not
 * taken for typing and a write does not redraw the text being typed. Before a record is stored,
 * updateRecord() can refuse it. The form-wide functions find the bindings as children of their
 * controls.
 */
#include "platform/ui/field_binding.h"

#include "platform/db/dataset_editing.h"

#include "platform/ui/catch_up.h"
#include "platform/ui/field_text.h"
#include "platform/ui/key_filter.h"
#include "platform/ui/message_service.h"
#include "platform/ui/shown_fields.h"
#include "platform/ui/binding_helpers.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QAction>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QFocusEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QTextCursor>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QStyle>
#include <QTimer>

namespace ledgrix::ui {

using detail::captionOf;
using detail::FlagScope;

namespace {


// Up to this many characters a field is a code, number or phone that the
// clerk must see whole; a longer text may scroll.
constexpr int ShortFieldSize = 20;

// The width that shows `size` digits inside the edit's frame and margins.
int widthForDigits(const QLineEdit& edit, int size) {
    const int frame = edit.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &edit);
    const QMargins margins = edit.textMargins();
    // Frame and padding count once for each side: with a frame of 1 pixel and no text margins, 2 *
    // (1 + 2) = 6 pixels are added to the digits.
    return edit.fontMetrics().horizontalAdvance(QString(size, u'0')) + 2 * (frame + 2) + margins.left() +
           margins.right();
}

}  // namespace

// ---- FieldBinding ---------------------------------------------------------

FieldBinding::FieldBinding(QObject* control, db::Dataset& dataset, const QString& fieldName)
    : QObject(control), m_source(&dataset), m_fieldName(fieldName) {
    m_source.onDataChange = [this](db::DataSource&, const db::Field* changed) { followRecord(changed); };
    m_source.onStateChange = [this](db::DataSource&) { followRecord(nullptr); };
    // A binding whose control holds text the field cannot take answers false; the exception then
    // carries the refusal to whoever asked for the record.
    m_source.onUpdateRecord = [this](db::DataSource&) {
        if (!updateRecord()) throw db::Abort();
    };
    // The notice names the refused field, and a binding to another field ignores it.
    m_source.onPostRefused = [this](db::DataSource&, const QString& refused) {
        if (refused.compare(m_fieldName, Qt::CaseInsensitive) == 0) focusControl();
    };
    // No refresh() here: the derived part that shows the field is not built yet, so the derived
    // constructors call it themselves.
    catchUpOnActivation();
}

// The callbacks lead to virtual methods of a derived part that is already destroyed at this point,
// so no notice may arrive any more.
FieldBinding::~FieldBinding() {
    m_source.onDataChange = nullptr;
    m_source.onStateChange = nullptr;
    m_source.onUpdateRecord = nullptr;
    m_source.onPostRefused = nullptr;
}

namespace {

// A control the clerk can type or pick in where it stands: shown with its
// page, enabled and taking the focus (a label showing the field does not).
bool takesFocus(const QWidget& control) {
    // Visibility is asked relative to the window: a control on a hidden page fails, while one in a
    // window that is itself not shown yet can pass.
    return control.isVisibleTo(control.window()) && control.isEnabled() && control.focusPolicy() != Qt::NoFocus;
}

}  // namespace

// False tells the caller that this control cannot take the clerk to the field, so that another one
// bound to the same field can be tried.
bool FieldBinding::focusControl() const {
    auto* control = qobject_cast<QWidget*>(parent());
    if (!control || readOnly() || !takesFocus(*control)) return false;
    control->setFocus();
    // Again once the step under way is over: a form that moves the focus on
    // after a refused save does not take the clerk from the field named.
    QTimer::singleShot(0, control, [control] {
        // Checked again, because the step in between may have disabled the control or changed the
        // page. The control is the timer's context, so its destruction cancels the call.
        if (takesFocus(*control)) control->setFocus();
    });
    return true;
}

QString FieldBinding::caption() const {
    auto* control = qobject_cast<QWidget*>(parent());
    return control ? captionOf(control) : QString();
}

// Without an open dataset the field's type is unknown, and the value's plain text has to do.
QString FieldBinding::shownText(const db::Value& value) const {
    const std::optional<db::Field> f = field();
    return f ? valueDisplayText(f->type(), value) : value.toString();
}

std::vector<ShownField> formFields(const QWidget& form, const db::Dataset& dataset) {
    std::vector<ShownField> shown;
    QStringList named;
    for (FieldBinding* binding : form.findChildren<FieldBinding*>()) {
        if (binding->dataset() != &dataset || named.contains(binding->fieldName(), Qt::CaseInsensitive))
            continue;
        const QString label = binding->caption();
        if (label.isEmpty())
            continue;
        // A name is noted only once a caption is found, so a control without one does not keep a
        // later, captioned control of the same field out of the list.
        named << binding->fieldName();
        // The list may outlive the form; once the binding is gone, the value's plain text is used.
        shown.push_back({binding->fieldName(), label, [b = QPointer<FieldBinding>(binding)](const db::Value& v) {
                             return b ? b->shownText(v) : v.toString();
                         }});
    }
    return shown;
}

// Goes on past bindings that cannot take the focus: with a field shown in both a label and an
// edit, the label declines and the edit gets it.
bool focusFieldControl(const QWidget& form, const db::Dataset& dataset, const QString& fieldName) {
    for (FieldBinding* binding : form.findChildren<FieldBinding*>())
        if (binding->dataset() == &dataset && binding->fieldName().compare(fieldName, Qt::CaseInsensitive) == 0 &&
            binding->focusControl())
            return true;
    return false;
}

// Looked up afresh at each call, so no field is held across a close or a change of dataset.
std::optional<db::Field> FieldBinding::field() const {
    db::Dataset* ds = dataset();
    if (!ds || !ds->active()) return std::nullopt;
    return ds->findField(m_fieldName);
}

bool FieldBinding::readOnly() const {
    // The cast also fails for a null dataset. The static casts to db::Table in beginEdit() and
    // eventFilter() depend on this test having been made first.
    return m_readOnly || dynamic_cast<db::Table*>(dataset()) == nullptr;
}

void FieldBinding::setReadOnly(bool on) {
    m_readOnly = on;
    applyReadOnly(readOnly());
}

// Widget signals raised while the control is filled are ignored through busy(). The field passed
// on lives only until showField() returns, so it must not be kept.
void FieldBinding::refresh() {
    FlagScope showing(m_showing);
    applyReadOnly(readOnly());
    const std::optional<db::Field> f = field();
    showField(f ? &*f : nullptr);
}

void FieldBinding::followRecord(const db::Field* changed) {
    // Without this, each key would bring the field's formatted text back into the control and move
    // the caret.
    if (m_writing) return;  // the binding's own write
    if (changed && changed->name().compare(m_fieldName, Qt::CaseInsensitive) != 0) return;
    refresh();
}

// True means the row is in edit mode and may be written, whether the edit was already open or
// starts here.
bool FieldBinding::beginEdit() {
    db::Dataset* ds = dataset();
    if (!ds || !ds->active() || readOnly()) return false;
    if (isEditing(*ds)) return true;
    {
        // Notices raised by edit() would refresh the control and wipe out the typed text that is
        // about to be written.
        FlagScope writing(m_writing);
        try {
            static_cast<db::Table*>(ds)->edit();
        } catch (const db::DbError& e) {
            showError(e.message());
            return false;
        }
    }
    if (!isEditing(*ds)) return false;
    // The edit has read its record; the lists beside it catch up now.
    catchUpWithOthers();
    // Asked again after the catch-up rather than taken for granted.
    return isEditing(*ds);
}

// The filter sees a key before the control does, so the row can be read again first and the key
// then changes the current text.
void FieldBinding::startEditOnTyping(QWidget* control) { control->installEventFilter(this); }

namespace {

// A key that changes the text of an edit.
bool changesText(const QKeyEvent& key) {
    if (key.matches(QKeySequence::Paste) || key.matches(QKeySequence::Cut)) return true;
    // These two keys carry control characters, which isPrint() below turns down, so they are named
    // here. Arrow keys have no text at all and start no edit.
    if (key.key() == Qt::Key_Backspace || key.key() == Qt::Key_Delete) return true;
    const QString text = key.text();
    return !text.isEmpty() && text.at(0).isPrint();
}

}  // namespace

bool FieldBinding::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || busy() || !changesText(*static_cast<QKeyEvent*>(event)))
        return QObject::eventFilter(watched, event);
    db::Dataset* ds = dataset();
    if (!ds || !ds->active() || readOnly() || isEditing(*ds))
        return QObject::eventFilter(watched, event);
    // The key lands where the clerk put the caret or selection, unless the
    // row read again shows another text.
    auto* line = qobject_cast<QLineEdit*>(watched);
    auto* memo = qobject_cast<QPlainTextEdit*>(watched);
    const QString before = line ? line->text() : memo ? memo->toPlainText() : QString();
    const int start = line ? line->selectionStart() : -1;
    const int length = line ? line->selectionLength() : 0;
    const int caret = line ? line->cursorPosition() : 0;
    const QTextCursor memoCursor = memo ? memo->textCursor() : QTextCursor();
    try {
        // Unlike in beginEdit(), m_writing is not set: the control is meant to show the row just
        // read before the key is applied to it.
        static_cast<db::Table*>(ds)->edit();
    } catch (const db::DbError& e) {
        showError(e.message());
        return true;  // the row is gone: the key goes to no other row
    }
    if (line && line->text() == before) {
        // selectionStart() is -1 when nothing is selected. Only then is the caret put back by
        // itself, as setSelection() places it too.
        if (start >= 0) line->setSelection(start, length);
        else line->setCursorPosition(caret);
    }
    if (memo && memo->toPlainText() == before) memo->setTextCursor(memoCursor);
    // True swallows the key: without an open edit it must not change the text.
    return !isEditing(*ds);
}

// False covers an edit that did not start, a missing field and a refused value; in each case the
// control goes back to what the field holds.
bool FieldBinding::writeValue(const db::Value& value) {
    bool written = false;
    if (beginEdit()) {
        if (std::optional<db::Field> f = field()) {
            FlagScope writing(m_writing);
            try {
                f->setValue(value);
                written = true;
            } catch (const db::DbError& e) {
                showError(e.message());
            }
        }
    }
    // The writing flag is down again here, so a listener that changes this same field gets its
    // change shown.
    if (written)
        Q_EMIT fieldWritten();
    else
        refresh();
    return written;
}

// ---- EditBinding ------------------------------------------------------------

EditBinding::EditBinding(QLineEdit* edit, db::Dataset& dataset, const QString& fieldName)
    : FieldBinding(edit, dataset, fieldName), m_edit(edit) {
    // textEdited comes only from the clerk's input, not from setText(), so showing a record or
    // changing the case does not come back to userEdited().
    connect(edit, &QLineEdit::textEdited, this, &EditBinding::userEdited);
    connect(edit, &QLineEdit::editingFinished, this, &EditBinding::editFinished);
    startEditOnTyping(edit);
    refresh();
}

void EditBinding::setDisplayText(std::function<QString(const db::Field&)> format) {
    m_format = std::move(format);
    refresh();
}

void EditBinding::showField(const db::Field* f) {
    if (!m_edit) return;
    // Showing the field replaces any typed text, so the marks belonging to that text go with it.
    m_invalid = false;
    m_valueBeforeTyping.reset();
    m_type = f ? std::optional(f->type()) : std::nullopt;
    if (f && f->type() == db::FieldType::Alpha && f->size() > 0) {
        m_edit->setMaxLength(f->size());
        // A short field asks its layout for room to show its longest text.
        if (f->size() <= ShortFieldSize)
            m_edit->setMinimumWidth(widthForDigits(*m_edit, f->size()));
    }
    QString text;
    if (f) text = m_format ? m_format(*f) : fieldDisplayText(*f);
    // setText() would move the caret to the end and clear the undo history, so equal text is left
    // alone.
    if (m_edit->text() != text) m_edit->setText(text);
}

void EditBinding::applyReadOnly(bool ro) {
    if (m_edit) m_edit->setReadOnly(ro);
}

void EditBinding::userEdited(const QString& typed) {
    if (busy() || !m_edit) return;
    QString text = typed;
    if (m_charCase == CharCase::Upper && text != text.toUpper()) {
        // setText() puts the caret at the end; without this, a letter typed in the middle of a
        // word would send the clerk there.
        const int cursor = m_edit->cursorPosition();
        text = text.toUpper();
        m_edit->setText(text);
        m_edit->setCursorPosition(cursor);
    }
    // The edit was refused, so the text just typed gives way to the field's value.
    if (!beginEdit()) {
        refresh();
        return;
    }
    if (!m_type) return;
    // Taken once, at the first key of a run of typing and after the edit has read the record;
    // showField() clears it for the next run.
    if (!m_valueBeforeTyping)
        if (const std::optional<db::Field> f = field()) m_valueBeforeTyping = f->value();
    const std::optional<db::Value> value = valueFromText(*m_type, text);
    m_invalid = !value;
    // A value the field itself refuses has been reported by writeValue(), which also restored the
    // shown text, so nothing invalid is left. Take a field holding 03/07/2026: "02/3/20" may be
    // written on the way, then "02/30/2026" gives no value and 03/07/2026 is written back, while
    // the typed text stays in the edit.
    if (value && !writeValue(*value)) m_invalid = false;
    // Text on its way to a refused value ("02/3/20" before "02/30/2026")
    // leaves the field as it was before the typing.
    if (m_invalid && m_valueBeforeTyping)
        if (const std::optional<db::Field> f = field(); f && f->value() != *m_valueBeforeTyping)
            writeValue(*m_valueBeforeTyping);
}

void EditBinding::editFinished() {
    // The error box takes the focus from the edit, which can finish the edit a second time;
    // m_reporting keeps that from bringing up a second box.
    if (busy() || m_reporting || !m_edit) return;
    // A box that came up took the focus: the clerk has not left the edit.
    if (!m_edit->window()->isActiveWindow() && QApplication::activeModalWidget()) return;
    if (m_invalid && m_type) {
        // The typed text stays for correction and the focus with it; the field keeps its value.
        reportInvalidText();
        // Deferred, because the focus change that ended the edit is still under way and would
        // override a focus set now.
        QTimer::singleShot(0, m_edit, [edit = m_edit] {
            if (edit) edit->setFocus();
        });
        return;
    }
    refresh();  // the typed text in the field's own form ("3/7/26" -> "03/07/26")
}

void EditBinding::reportInvalidText() {
    FlagScope reporting(m_reporting);
    showError(invalidValueMessage(*m_type, m_edit->text(), captionOf(m_edit)));
}

// True means there was invalid text and the clerk has been told; the caller must then stop what it
// was about to do.
bool EditBinding::refuseInvalidText() {
    if (!m_invalid || !m_type || !m_edit) return false;
    reportInvalidText();
    // focusControl() declines a control that is read-only or on a hidden page; the plain
    // setFocus() still marks the edit as the one to return to.
    if (!focusControl()) m_edit->setFocus();
    return true;
}

bool EditBinding::updateRecord() { return !refuseInvalidText(); }

// Stops at the first invalid edit, so the clerk gets one box at a time. Edits that are not visible
// are passed over.
bool refuseInvalidTyping(const QWidget& form) {
    for (EditBinding* binding : form.findChildren<EditBinding*>())
        if (binding->edit() && binding->edit()->isVisible() && binding->refuseInvalidText()) return true;
    return false;
}

// ---- DateEditBinding ------------------------------------------------------

DateEditBinding::DateEditBinding(QLineEdit* edit, db::Dataset& dataset, const QString& fieldName)
    : EditBinding(edit, dataset, fieldName) {
    QAction* calendar =
        edit->addAction(edit->style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    calendar->setToolTip(tr("Calendar"));
    connect(calendar, &QAction::triggered, this, &DateEditBinding::popupCalendar);
}

void DateEditBinding::popupCalendar() {
    QLineEdit* e = edit();
    if (!e || readOnly()) return;
    auto* popup = new QCalendarWidget(e);
    popup->setWindowFlags(Qt::Popup);
    popup->setAttribute(Qt::WA_DeleteOnClose);
    // With an empty date the calendar keeps its own default, the current day.
    if (std::optional<db::Field> f = field(); f && !f->isNull()) {
        const ledgrix::Date d = f->asDate();
        popup->setSelectedDate(QDate(d.year(), d.month(), d.day()));
    }
    connect(popup, &QCalendarWidget::clicked, this, [this, popup](QDate picked) {
        popup->close();
        // The binding ignores the notice of its own write, so the picked date has to be shown by
        // hand; after a failed write, writeValue() has already refreshed.
        if (writeValue(db::Value(ledgrix::Date::fromYmd(picked.year(), picked.month(), picked.day()))))
            refresh();
    });
    popup->move(e->mapToGlobal(QPoint(0, e->height())));
    popup->show();
}

// ---- MemoBinding ----------------------------------------------------------

MemoBinding::MemoBinding(QPlainTextEdit* memo, db::Dataset& dataset, const QString& fieldName)
    : FieldBinding(memo, dataset, fieldName), m_memo(memo) {
    memo->setTabChangesFocus(true);  // Tab goes on to the next control, as in the rest of a form
    startEditOnTyping(memo);
    connect(memo, &QPlainTextEdit::textChanged, this, [this] {
        // textChanged also comes from setPlainText(), so without the busy() test, showing a record
        // would write it back and start an edit.
        if (busy() || !m_memo) return;
        writeValue(db::Value(m_memo->toPlainText()));
    });
    refresh();
}

void MemoBinding::showField(const db::Field* f) {
    if (!m_memo) return;
    const QString text = f ? f->asString() : QString();
    // Setting equal text would still reset the caret and the undo history.
    if (m_memo->toPlainText() != text) m_memo->setPlainText(text);
}

void MemoBinding::applyReadOnly(bool ro) {
    if (m_memo) m_memo->setReadOnly(ro);
}

// ---- LabelBinding ---------------------------------------------------------

LabelBinding::LabelBinding(QLabel* label, db::Dataset& dataset, const QString& fieldName)
    : FieldBinding(label, dataset, fieldName), m_label(label) {
    refresh();
}

void LabelBinding::setDisplayText(std::function<QString(const db::Field&)> format) {
    m_format = std::move(format);
    refresh();
}

void LabelBinding::showField(const db::Field* f) {
    if (!m_label) return;
    // With no field to show, as when the dataset is closed, the label is emptied.
    m_label->setText(f ? (m_format ? m_format(*f) : fieldDisplayText(*f)) : QString());
}

// ---- CheckBinding ---------------------------------------------------------

CheckBinding::CheckBinding(QCheckBox* box, db::Dataset& dataset, const QString& fieldName)
    : FieldBinding(box, dataset, fieldName), m_box(box) {
    connect(box, &QCheckBox::clicked, this, [this](bool checked) {
        if (busy()) return;
        const std::optional<db::Field> f = field();
        if (!f) {
            // The box has already toggled itself on the click; refreshing takes that back.
            refresh();
            return;
        }
        if (f->type() == db::FieldType::Logical)
            writeValue(db::Value(checked));
        else
            writeValue(db::Value(checked ? m_checked : m_unchecked));
    });
    refresh();
}

// Shown again at once, since the same stored text may now mean the other state.
void CheckBinding::setValues(const QString& checked, const QString& unchecked) {
    m_checked = checked;
    m_unchecked = unchecked;
    refresh();
}

// A check box usually carries its label in its own text, which serves when no separate caption is
// found.
QString CheckBinding::caption() const {
    const QString label = FieldBinding::caption();
    if (!label.isEmpty() || !m_box) return label;
    return detail::withoutAccelerator(m_box->text()).trimmed();
}

QString CheckBinding::shownText(const db::Value& value) const {
    // Goes by the kind of the value itself, so it needs no open dataset. Null reads as "No", and
    // so does text other than m_checked.
    const bool on = !value.isNull() && (value.kind() == db::Value::Kind::Bool
                                            ? value.toBool()
                                            : value.toString().compare(m_checked, Qt::CaseInsensitive) == 0);
    return on ? QStringLiteral("Yes") : QStringLiteral("No");
}

void CheckBinding::showField(const db::Field* f) {
    if (!m_box) return;
    bool on = false;
    if (f && !f->isNull())
        on = f->type() == db::FieldType::Logical
                 ? f->asBool()
                 : f->asString().compare(m_checked, Qt::CaseInsensitive) == 0;
    // Other listeners on the box are not told either: moving to another record is not a click.
    const QSignalBlocker block(m_box);
    m_box->setChecked(on);
}

void CheckBinding::applyReadOnly(bool ro) {
    // A check box has no read-only mode of its own. Cutting off mouse and focus keeps it from
    // being toggled without the grey look of a disabled control.
    if (m_box) m_box->setAttribute(Qt::WA_TransparentForMouseEvents, ro);
    if (m_box) m_box->setFocusPolicy(ro ? Qt::NoFocus : Qt::StrongFocus);
}
// The binding is a child of the edit and is deleted with it, so the caller keeps only the edit.
// The case applies to typed text; a stored value is shown as it is.
QLineEdit* boundLineEdit(QWidget* parent, const QString& name, db::Dataset& dataset, const QString& fieldName,
                         EditBinding::CharCase charCase) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    (new EditBinding(edit, dataset, fieldName))->setCharCase(charCase);
    return edit;
}

}  // namespace ledgrix::ui
