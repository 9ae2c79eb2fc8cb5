# The management reports and the state-table listings read as printed: overlaps, overruns and mixed number formats.
ledgrix_add_test(mgmt_report_layout_tests
  SOURCES ${PROJECT_SOURCE_DIR}/tests/support/qt_application.cpp
          ${CMAKE_CURRENT_LIST_DIR}/report_layout_test.cpp
  LIBS ledgrix_reports_management ledgrix_tax ledgrix_test_support Qt6::Widgets)
target_include_directories(mgmt_report_layout_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/reports/trips)
