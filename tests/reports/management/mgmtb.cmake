# The resource combinations and profitability reports.
ledgrix_add_test(reports_management_mgmtb_tests
  SOURCES ${PROJECT_SOURCE_DIR}/tests/support/qt_application.cpp
          ${CMAKE_CURRENT_LIST_DIR}/resource_combinations_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/profitability_test.cpp
  LIBS ledgrix_reports_management ledgrix_test_support Qt6::Widgets)
