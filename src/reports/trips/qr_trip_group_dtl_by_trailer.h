#pragma once
// Report form of the totals by trailer and jurisdiction, one page group per trailer (or per jurisdiction).

#include "reports/trips/mileage_totals_form.h"

namespace ledgrix::reports::trips {

class TqrTripGroupDtlByTrailer final : public MileageTotalsForm {
public:
    explicit TqrTripGroupDtlByTrailer(QObject* owner = nullptr)
        : MileageTotalsForm({QStringLiteral("qrTripGroupDtlByTrailer"), QStringLiteral("Trailer ID"), true}, owner) {}
};

}  // namespace ledgrix::reports::trips
