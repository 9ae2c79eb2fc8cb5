#pragma once
// Report form of the totals by tractor and jurisdiction, one page group per tractor (or per jurisdiction).

#include "reports/trips/mileage_totals_form.h"

namespace ledgrix::reports::trips {

class TqrTripGroupDetailByTruck final : public MileageTotalsForm {
public:
    explicit TqrTripGroupDetailByTruck(QObject* owner = nullptr)
        : MileageTotalsForm({QStringLiteral("qrTripGroupDetailByTruck"), QStringLiteral("Tractor ID"), true}, owner) {}
};

}  // namespace ledgrix::reports::trips
