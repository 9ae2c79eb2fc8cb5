# A long report: the preview opens on its first pages while the others are
# built, and Stop ends the page building and the PDF export.
ledgrix_add_test(report_long_run_tests
  SOURCES ${PROJECT_SOURCE_DIR}/tests/support/qt_application.cpp
          ${CMAKE_CURRENT_LIST_DIR}/long_report_test.cpp
  LIBS ledgrix_reports_trips ledgrix_test_support Qt6::Widgets)

# The trip sheet loads its trips as its pages reach them.
ledgrix_add_test(trip_sheet_long_run_tests
  SOURCES ${PROJECT_SOURCE_DIR}/tests/support/qt_application.cpp
          ${CMAKE_CURRENT_LIST_DIR}/trip_sheet_long_run_test.cpp
  LIBS ledgrix_reports_trips ledgrix_test_support Qt6::Widgets)
