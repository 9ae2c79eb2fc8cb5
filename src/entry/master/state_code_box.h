#pragma once
// The state box of an entry form: a combo box over the jurisdiction list that
// takes a state or province code only when it is typed whole or chosen from
// the list, never guessing one from a first letter.

#include <QString>

class QComboBox;

namespace ledgrix::db {
class Dataset;
}

namespace ledgrix::ui {
class LookupComboBinding;
}

namespace ledgrix::entry {

// The refusal of `typed`, a text that is no state or province code, in the
// box captioned `caption` ("State" when it has none).
QString notAStateCodeMessage(const QString& typed, const QString& caption);

// Binds `box` to the state code `field` of `table`. A text that is no whole
// code ("I") is refused when the clerk leaves the box and when the row is
// posted, the text staying for correction: with `refusal` when the form has
// its own words for a missing state, else with notAStateCodeMessage.
ui::LookupComboBinding* bindStateCodes(QComboBox* box, db::Dataset& table, const QString& field,
                                       const QString& refusal = QString());

}  // namespace ledgrix::entry
