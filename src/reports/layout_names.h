#pragma once
// The engine's names the report layouts write on nearly every line, declared
// once: a layout source brings them in with `using namespace layout_names;`
// (`reports::layout_names` from outside the reports).

#include "platform/core/fixed.h"
#include "platform/report/report_definition.h"
#include "platform/report/report_types.h"
#include "platform/report/run_context.h"
#include "platform/text/number_mask.h"

namespace ledgrix::reports::layout_names {

using ledgrix::Fixed;
using report::Align;
using report::Band;
using report::BandPrint;
using report::FieldValue;
using report::Font;
using text::formatNumber;

// The layouts' sans-serif face, in points.
inline Font sans(double size, bool bold = false) { return Font::sans(size, bold); }

}  // namespace ledgrix::reports::layout_names
