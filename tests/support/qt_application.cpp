// One QApplication for a whole test binary that shows dialogs, previews or
// uses fonts; test programs list this file among their sources. Tests run
// with QT_QPA_PLATFORM=offscreen.
#include "support/application_environment.h"

#include <QApplication>

namespace {

[[maybe_unused]] ::testing::Environment* const environment =
    ::testing::AddGlobalTestEnvironment(new ledgrix::test::ApplicationEnvironment<QApplication>);

}  // namespace
