#pragma once
// The clerk's words for the stored tables and their fields: what a table
// holds ("trip codes", one of them "trip code") and the caption a dialog shows
// for a field ("Tractor ID" for zynTruck's TruckID), else the field's name
// split into words. The engine's refusals (a value already used, a blank key,
// a value its field cannot hold) are worded with them once installed.

#include "platform/db/errors.h"
#include "platform/ui/shown_fields.h"

#include <QHash>
#include <QString>
#include <functional>
#include <vector>

namespace ledgrix::data {

struct TableWords {
    QString one;   // "trip code"
    QString many;  // "trip codes"
};

// Any spelling of a stored table's name: "zynItemCode.db", "ZYNITEMCODE",
// ":zyn:zynItemCode.DB". A table the program does not store: its name split
// into words.
TableWords tableWords(const QString& table);

// The caption of a field of a stored table; a field without one is named by
// its name split into words ("LicenseExpireDate" "License Expire Date").
QString fieldCaption(const QString& table, const QString& field);

// How a form names the fields it shows and shows their values, for the boxes
// that tell the clerk what another user changed. A field the form does not
// name reads as fieldCaption() names it, a value as valueWords() writes it.
class FieldWords {
public:
    using Shows = std::function<QString(const db::Value&)>;
    FieldWords() = default;
    // The labels and values of a form's controls (ui::formFields) or of a
    // grid's columns (ui::gridFields).
    explicit FieldWords(const std::vector<ui::ShownField>& shown);
    void setLabel(const QString& field, const QString& label);
    // `shows` gives "" for a blank value; the sentence then says "blank".
    void setShows(const QString& field, Shows shows);
    QString label(const QString& table, const QString& field) const;
    QString value(const QString& field, const db::Value& value) const;
    // The name the form listed for `value` of `field`, a key (the Tractor
    // list's "T303" for tractor number 3); "" where the form shows no text
    // of its own for it, only the key.
    QString listedName(const QString& field, const db::Value& value) const;

private:
    QHash<QString, QString> m_labels;  // by the field's name in lower case
    QHash<QString, Shows> m_shows;
};

// What the clerk does after a refused save to keep the changes or to drop
// them, in the dialog's own terms: "press Save again" and "Cancel" in a
// dialog with Save, "leave the row again" and "press Esc" in a grid whose
// rows are written by leaving them; after a refused delete, how to delete
// again ("press Del again" where a Del button deletes).
struct RetryWords {
    QString keep;
    QString drop;
    // How the clerk deletes the row again after a refused delete, by the
    // window's own key or button.
    QString removeAgain = QStringLiteral("press Del again");
    static RetryWords saveAgain();
    static RetryWords leaveRowAgain();
    // "press Save again to keep them, or Cancel to drop them"
    QString sentence() const;
};

// A value as the clerk reads it in a sentence: dates as mm/dd/yyyy, logical
// values as Yes or No, a blank as "blank".
QString valueWords(const db::Value& value);

// The box of a save (or delete) the engine refused because another program
// changed the row meanwhile: each field by the form's label, with its value as
// stored and the one typed.
QString rowChangedText(const db::Refusal& refusal, const FieldWords& words = {},
                       const RetryWords& retry = RetryWords::saveAgain());
// The records a refusal of records deleted meanwhile names, each as the
// form showed it where the refusal asks for that (a trip's tractor by the ID
// its Tractor list showed: "Tractor T303"), else as the engine named them
// ("The tractor chosen").
QStringList recordsAsShown(const db::Refusal& gone, const FieldWords& words);
// The box of a save whose row another program deleted meanwhile.
QString rowGoneText(const QString& table);

// The engine's refusals in these words.
class ClerkWording final : public db::RefusalWording {
public:
    QString text(const db::Refusal& refusal) const override;
};

// Installs the one ClerkWording for the engine while it lives; puts the
// wording before it back afterwards.
class ClerkWordingScope {
public:
    ClerkWordingScope();
    ~ClerkWordingScope();
    ClerkWordingScope(const ClerkWordingScope&) = delete;
    ClerkWordingScope& operator=(const ClerkWordingScope&) = delete;

private:
    const db::RefusalWording* m_previous;
};

}  // namespace ledgrix::data
