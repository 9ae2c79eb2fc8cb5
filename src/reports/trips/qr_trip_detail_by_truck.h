#pragma once
// Report form of the continuous list of the totals by tractor and jurisdiction.

#include "reports/trips/mileage_totals_form.h"

namespace ledgrix::reports::trips {

class TqrTripDetailByTruck final : public MileageTotalsForm {
public:
    explicit TqrTripDetailByTruck(QObject* owner = nullptr)
        : MileageTotalsForm({QStringLiteral("qrTripDetailByTruck"), QStringLiteral("Tractor ID"), false}, owner) {}
};

}  // namespace ledgrix::reports::trips
