# Statistics, trip list and trip summary reports.
ledgrix_add_test(tripreportsa_tests
  SOURCES ${PROJECT_SOURCE_DIR}/tests/support/qt_application.cpp
          ${CMAKE_CURRENT_LIST_DIR}/stat_reports_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/trip_list_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/trip_summary_test.cpp
  LIBS ledgrix_reports_trips ledgrix_test_support Qt6::Widgets)
