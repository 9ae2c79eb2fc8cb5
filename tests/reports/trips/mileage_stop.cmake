# Stop in the mileage totals dialogs.
ledgrix_add_test(mileage_stop_tests
  SOURCES ${PROJECT_SOURCE_DIR}/tests/support/qt_application.cpp
          ${CMAKE_CURRENT_LIST_DIR}/mileage_totals_stop_test.cpp
  LIBS ledgrix_reports_trips ledgrix_test_support Qt6::Widgets)
