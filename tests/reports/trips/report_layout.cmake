# Every trip report read as printed: overlaps, overruns and mixed number formats.
ledgrix_add_test(reports_trips_layout_tests
  SOURCES ${PROJECT_SOURCE_DIR}/tests/support/qt_application.cpp
          ${CMAKE_CURRENT_LIST_DIR}/report_layout_test.cpp
  LIBS ledgrix_reports_trips ledgrix_test_support Qt6::Widgets)
