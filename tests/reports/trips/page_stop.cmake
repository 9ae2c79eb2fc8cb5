# Stop while a report's pages are built.
ledgrix_add_test(report_page_stop_tests
  SOURCES ${PROJECT_SOURCE_DIR}/tests/support/qt_application.cpp
          ${CMAKE_CURRENT_LIST_DIR}/page_stop_test.cpp
  LIBS ledgrix_reports_trips ledgrix_test_support Qt6::Widgets)
