#pragma once
// The clerk's words for the stored tables and their fields: what a table
// holds ("trip codes", one of them "trip code") and the caption a dialog shows
// for a field ("Tractor ID" for zynTruck's TruckID), else the field's name
// split into words. The engine's refusals (a value already used, a blank key,
// a value its field cannot hold) are worded with them once installed.

#include "platform/db/errors.h"

#include <QString>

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
