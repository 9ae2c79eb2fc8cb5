#pragma once
// Report form of the continuous list of the totals by trailer and jurisdiction.

#include "reports/trips/mileage_totals_form.h"

namespace ledgrix::reports::trips {

class TqrTripDetailByTrailer final : public MileageTotalsForm {
public:
    explicit TqrTripDetailByTrailer(QObject* owner = nullptr)
        : MileageTotalsForm({QStringLiteral("qrTripDetailByTrailer"), QStringLiteral("Trailer ID"), false}, owner) {}
};

}  // namespace ledgrix::reports::trips
