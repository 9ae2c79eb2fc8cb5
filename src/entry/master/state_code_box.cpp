/*
 * Binds a combo box to a table field through the state lookup table and words the refusal of a
 * typed code.
 */
#include "entry/master/state_code_box.h"

#include "data/data_module.h"
#include "platform/ui/field_binding.h"

#include <QComboBox>

namespace ledgrix::entry {

QString notAStateCodeMessage(const QString& typed, const QString& caption) {
    // "zz" with no caption is reported as 'ZZ' in the State field.
    return QStringLiteral("'%1' is not a state or province code: type a code of the state list in the %2 field")
        .arg(typed.toUpper(), caption.isEmpty() ? QStringLiteral("State") : caption);
}

ui::LookupComboBinding* bindStateCodes(QComboBox* box, db::Dataset& table, const QString& field,
                                       const QString& refusal) {
    auto* binding = new ui::LookupComboBinding(box, table, field, data::zynDataModule().StateLookupTable,
                                               QStringLiteral("StateId"), QStringLiteral("StateId"));
    // `refusal` is copied into the lambda, which outlives this call; an empty one selects the
    // general message.
    binding->setTypedCodes([refusal](const QString& typed, const QString& caption) {
        return refusal.isEmpty() ? notAStateCodeMessage(typed, caption) : refusal;
    });
    return binding;
}

}  // namespace ledgrix::entry
