# Mileage totals by tractor or trailer and jurisdiction, and the trip detail report.
ledgrix_add_test(tripreportsb_tests
  SOURCES ${PROJECT_SOURCE_DIR}/tests/support/qt_application.cpp
          ${CMAKE_CURRENT_LIST_DIR}/mileage_totals_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/trip_detail_test.cpp
  LIBS ledgrix_reports_trips ledgrix_test_support Qt6::Widgets)
