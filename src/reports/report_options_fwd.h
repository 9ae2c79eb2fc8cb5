#pragma once
// Forward declarations for the headers of the report options dialogs: the Qt
// controls they hold as members (widget_fwd.h) and the shared report types
// they name.

#include "platform/ui/widget_fwd.h"

namespace ledgrix::ui {
class CheckTree;
class DatasetGrid;
}  // namespace ledgrix::ui

namespace ledgrix::reports {
class OptionGroup;
class ReportForm;
class ReportOptionsFrame;
class ReportProblems;
class ReportRun;
class SelectedOnlyOption;
}  // namespace ledgrix::reports
