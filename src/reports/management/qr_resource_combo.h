#pragma once
// The resource combinations report form: the work table rpTemp.db in its
// resource combinations layout (bound to repTempTable, read in
// resourceSKeyIdx order), one group per primary resource with its pairs'
// loaded, empty and total miles, deadhead and travel shares, and the totals
// of the whole report with the notes on trips shared by several drivers or
// trailers.
//
// Percentages: deadhead is empty / total x 100, travel the pair's total miles
// / the primary resource's miles x 100; a zero divisor prints "0%". A group's
// travel is the sum of its lines' travel shares.

#include "platform/core/date.h"
#include "platform/report/dataset_cursor.h"
#include "reports/management/resource_combo_work_table.h"
#include "reports/report_form.h"

namespace ledgrix::reports::management {

// What the report shows of the dialog's choices.
struct ResourceComboCaptions {
    ResourceCombination combination;
    ledgrix::Date start;
    ledgrix::Date end;
};

// "x / y" rounded to one decimal as the percentage masks print it; nullopt for y = 0.
std::optional<ledgrix::Fixed> percentOf(ledgrix::Fixed part, ledgrix::Fixed whole);

class TqrResourceCombo final : public ReportForm {
public:
    TqrResourceCombo(ResourceComboCaptions captions, QObject* owner = nullptr);
    ~TqrResourceCombo() override;

    report::ReportDefinition definition() override;

private:
    ResourceComboCaptions m_captions;
    report::DatasetCursor m_rows;
};

}  // namespace ledgrix::reports::management
