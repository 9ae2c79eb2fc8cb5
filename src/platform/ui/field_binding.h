#pragma once
// Data-aware controls: a binding ties one Qt control to one field of a
// dataset. It shows the field of the current row and follows the dataset
// (scrolls, state changes, values set by code) through a DataSource. When the
// user types or picks, it puts the dataset in Edit (as typing into a browsed
// row does) and writes the field at once, so a post started by any key or
// button sees the value. A binding is a child of its control and goes with
// it; the dataset must outlive the control.
//
// Typed text that is no value of the field's type (a half-typed or impossible
// date, letters in a number) is never written: the field keeps the value it
// had before the typing, leaving the control shows an error box naming the
// field (by the label whose buddy the control is) and keeps the typed text and
// the focus for correction, and a post while such text stands is refused with
// the same box.
// So no post stores a value other than the one the user typed.

#include "platform/db/dataset.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace ledgrix::ui {

class FieldBinding : public QObject {
    Q_OBJECT
public:
    ~FieldBinding() override;

    db::Dataset* dataset() const { return m_source.dataset(); }
    const QString& fieldName() const { return m_fieldName; }
    // The bound field while the dataset is open and has it.
    std::optional<db::Field> field() const;
    // A read-only binding shows the field but never writes it; bindings on a
    // query are always read-only.
    bool readOnly() const;
    void setReadOnly(bool on);
    // Shows the field's current value again.
    void refresh();
    // Gives the control the focus, now and again once the step under way is
    // over; false, doing nothing, for a control that takes no typing where it
    // stands (read-only, disabled, on a page not shown, a label). A refusal
    // of the post naming the field (db::Abort with its name) does this itself.
    bool focusControl() const;
    // The label the form shows for the field (the control's buddy label, a
    // check box's own text), without its accelerator mark; "" when none.
    virtual QString caption() const;
    // A value of the field as the control shows it: "Yes" for "Y" in a
    // drop-down of Yes and No; "" for a blank value.
    virtual QString shownText(const db::Value& value) const;

Q_SIGNALS:
    // The binding wrote a value the user typed or picked into the field.
    void fieldWritten();

protected:
    FieldBinding(QObject* control, db::Dataset& dataset, const QString& fieldName);

    // Shows the field; nullptr when the dataset is closed or lacks the field.
    virtual void showField(const db::Field* field) = 0;
    virtual void applyReadOnly(bool readOnly) { (void)readOnly; }

    // Puts a browsing table in Edit. False when the row cannot be changed
    // (read-only, a query, closed, or a before-edit rule refused).
    bool beginEdit();
    // beginEdit() and then sets the field; an error box for a refused value.
    // The control shows the field again when the write fails.
    bool writeValue(const db::Value& value);
    // True while showField runs or the binding writes: control signals of
    // that moment are the binding's own.
    bool busy() const { return m_showing || m_writing; }
    // Before the dataset posts: false (after telling the user) refuses it.
    virtual bool updateRecord() { return true; }
    // The first key that changes the control's text puts a browsing table in
    // Edit before the control takes it: the edit reads the row again, and
    // every control (this one too) shows it as stored before the key lands.
    void startEditOnTyping(QWidget* control);
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void followRecord(const db::Field* changed);

    db::DataSource m_source;
    QString m_fieldName;
    bool m_readOnly = false;
    bool m_showing = false;
    bool m_writing = false;
};

// A line edit on a field (text, numbers, dates, times). On a text field of up
// to 20 characters the edit is made wide enough for the longest text.
class EditBinding : public FieldBinding {
    Q_OBJECT
public:
    enum class CharCase { Normal, Upper };
    EditBinding(QLineEdit* edit, db::Dataset& dataset, const QString& fieldName);

    QLineEdit* edit() const { return m_edit; }
    // Typed letters become capitals.
    void setCharCase(CharCase charCase) { m_charCase = charCase; }
    // How the field shows while the user is not typing (a number mask, say).
    void setDisplayText(std::function<QString(const db::Field&)> format);

    // The control holds typed text that is no value of the field.
    bool invalidText() const { return m_invalid; }
    // While it does: its error box, the focus back to it, and true.
    bool refuseInvalidText();

protected:
    void showField(const db::Field* field) override;
    void applyReadOnly(bool readOnly) override;
    bool updateRecord() override;

private:
    void userEdited(const QString& text);
    void editFinished();
    void reportInvalidText();

    QPointer<QLineEdit> m_edit;
    CharCase m_charCase = CharCase::Normal;
    std::function<QString(const db::Field&)> m_format;
    std::optional<db::FieldType> m_type;
    bool m_invalid = false;    // the text is no value of the field's type
    bool m_reporting = false;  // its box is up: the focus it takes finishes nothing
    std::optional<db::Value> m_valueBeforeTyping;  // the field's value when the typing began
};

// The first edit of `form` holding typed text that is no value of its field
// refused as leaving it refuses it (its box, the focus to it); false when
// there is none. A save asks this before its own checks, so that one key
// shows the field's own refusal alone.
bool refuseInvalidTyping(const QWidget& form);

// Focuses the control of `form` bound to `fieldName` of `dataset`, the one a
// refusal names (as FieldBinding::focusControl does); false when the form has
// none that takes the focus.
bool focusFieldControl(const QWidget& form, const db::Dataset& dataset, const QString& fieldName);

// A line edit of `parent` named `name`, bound to `fieldName` of `dataset`.
QLineEdit* boundLineEdit(QWidget* parent, const QString& name, db::Dataset& dataset, const QString& fieldName,
                         EditBinding::CharCase charCase = EditBinding::CharCase::Normal);

// A date edit: a line edit in the short date format with a calendar pop-up.
class DateEditBinding final : public EditBinding {
    Q_OBJECT
public:
    DateEditBinding(QLineEdit* edit, db::Dataset& dataset, const QString& fieldName);
    void popupCalendar();
};

// A memo on a text field.
class MemoBinding final : public FieldBinding {
    Q_OBJECT
public:
    MemoBinding(QPlainTextEdit* memo, db::Dataset& dataset, const QString& fieldName);

protected:
    void showField(const db::Field* field) override;
    void applyReadOnly(bool readOnly) override;

private:
    QPointer<QPlainTextEdit> m_memo;
};

// A label showing a field (read-only).
class LabelBinding final : public FieldBinding {
    Q_OBJECT
public:
    LabelBinding(QLabel* label, db::Dataset& dataset, const QString& fieldName);
    void setDisplayText(std::function<QString(const db::Field&)> format);

protected:
    void showField(const db::Field* field) override;

private:
    QPointer<QLabel> m_label;
    std::function<QString(const db::Field&)> m_format;
};

// A check box: a logical field, or a text field holding the checked and
// unchecked values ("Y"/"N" unless set). A blank field shows unchecked.
class CheckBinding final : public FieldBinding {
    Q_OBJECT
public:
    CheckBinding(QCheckBox* box, db::Dataset& dataset, const QString& fieldName);
    void setValues(const QString& checked, const QString& unchecked);
    QString caption() const override;
    QString shownText(const db::Value& value) const override;  // "Yes" checked, "No" not

protected:
    void showField(const db::Field* field) override;
    void applyReadOnly(bool readOnly) override;

private:
    QPointer<QCheckBox> m_box;
    QString m_checked = QStringLiteral("Y");
    QString m_unchecked = QStringLiteral("N");
};

// A combo box with shown items and a parallel list of stored values (the
// items themselves when no values are given). A field value that is no
// listed value shows no item.
class ComboBinding final : public FieldBinding {
    Q_OBJECT
public:
    ComboBinding(QComboBox* combo, db::Dataset& dataset, const QString& fieldName,
                 const QStringList& items = {}, const QStringList& values = {});
    void setItems(const QStringList& items, const QStringList& values = {});
    // For a list read from stored rows (trip codes, the drivers of a trip):
    // the items and values `source` gives, taken now and again whenever a
    // catch-up finds that other programs saved (keepChoicesCaughtUp); the
    // box then shows the field's choice while the list still offers it.
    struct Choices {
        QStringList items;
        QStringList values;
    };
    void setItemSource(std::function<Choices()> source);
    const QStringList& items() const { return m_items; }
    const QStringList& values() const { return m_values; }
    QString shownText(const db::Value& value) const override;

protected:
    void showField(const db::Field* field) override;
    void applyReadOnly(bool readOnly) override;

private:
    void picked(int index);
    QString storedValue(int index) const;
    int itemOf(const db::Value& value) const;  // -1: no listed value

    QPointer<QComboBox> m_combo;
    QStringList m_items;
    QStringList m_values;
    QPointer<QObject> m_choiceWatch;  // of setItemSource
};

// A radio button group: button id i stores values[i].
class RadioGroupBinding final : public FieldBinding {
    Q_OBJECT
public:
    RadioGroupBinding(QButtonGroup* group, db::Dataset& dataset, const QString& fieldName,
                      const QStringList& values);
    QString shownText(const db::Value& value) const override;  // the button's text

protected:
    void showField(const db::Field* field) override;
    void applyReadOnly(bool readOnly) override;

private:
    QPointer<QButtonGroup> m_group;
    QStringList m_values;
};

// A combo box that lists a field of another dataset (`listField` of
// `lookup`) and stores that row's `keyField` into the bound field. The list
// is read when the lookup dataset opens, when its row count changes, when a
// catch-up finds that other programs saved (keepChoicesCaughtUp), and on
// reloadList() (after a filter or index change, say).
class LookupComboBinding final : public FieldBinding {
    Q_OBJECT
public:
    LookupComboBinding(QComboBox* combo, db::Dataset& dataset, const QString& fieldName,
                       db::Dataset& lookup, const QString& keyField, const QString& listField);
    void reloadList();
    int itemCount() const { return static_cast<int>(m_keys.size()); }
    db::Value keyAt(int index) const { return m_keys.at(static_cast<std::size_t>(index)); }
    // The listed text of the key, or the text it was listed with before.
    QString shownText(const db::Value& value) const override;

    // The words that refuse `typed`, a text that is no whole code, in the
    // box captioned `caption` (its label's text; "" without one).
    using CodeRefusal = std::function<QString(const QString& typed, const QString& caption)>;
    // For a list of codes (the state codes): the box takes a code typed
    // whole or picked from the list, and never completes a first letter to
    // the first code that has it. Keys that begin no listed code are refused
    // with a beep; letters become capitals. A text that is no whole code
    // ("I") is written as it stands. Without `refusal` the form's own check
    // refuses it; with it, the clerk leaving the box for another control of
    // the window and a post while the text stands are refused with its box,
    // and the text and the focus stay for correction.
    void setTypedCodes(CodeRefusal refusal = {});

protected:
    void showField(const db::Field* field) override;
    void applyReadOnly(bool readOnly) override;
    bool updateRecord() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void picked(int index);
    void typed(const QString& text);
    int itemOf(const QString& text) const;
    // The box holds a text that is no listed code and a refusal is set.
    bool holdsNoCode() const;
    void refuseTypedText();
    int keyIndex(const db::Value& value) const;  // -1: no listed key

    QPointer<QComboBox> m_combo;
    db::DataSource m_lookupSource;
    QString m_keyField;
    QString m_listField;
    std::vector<db::Value> m_keys;
    QHash<QString, QString> m_listedBefore;  // each key's text as last listed, by the key's text
    int m_listedRows = -1;
    CodeRefusal m_refusal;
    bool m_reporting = false;  // its box is up: the focus it takes is no leaving
};

}  // namespace ledgrix::ui
