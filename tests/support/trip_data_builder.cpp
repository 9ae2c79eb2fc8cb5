#include "support/trip_data_builder.h"

#include "platform/db/errors.h"
#include "platform/db/references_unchecked.h"

namespace ledgrix::test {

TripDataBuilder::TripDataBuilder(const QString& alias) : m_alias(alias) {}

TripDataBuilder::~TripDataBuilder() {
    for (auto& [file, t] : m_tables) t->close();
}

db::Table& TripDataBuilder::table(const data::tables::TableName& name) {
    auto& slot = m_tables[name.file()];
    if (!slot) {
        auto t = std::make_unique<db::Table>(QStringLiteral("Builder") + name.sql(), name.file(), m_alias);
        t->open();
        slot = std::move(t);
    }
    return *slot;
}

TripDataBuilder& TripDataBuilder::add(const data::tables::TableName& name, std::initializer_list<FieldValue> fields) {
    db::Table& t = table(name);
    // The rows go in as given: a fixture may name records its data set lacks.
    const db::ReferencesUnchecked asGiven;
    t.append();
    try {
        for (const FieldValue& f : fields) t.field(QString::fromUtf8(f.field)).setValue(f.value);
        t.post();
    } catch (...) {
        // A refused row is dropped, so the next add() starts on a clean buffer.
        t.cancel();
        throw;
    }
    return *this;
}

}  // namespace ledgrix::test
