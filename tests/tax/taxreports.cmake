# The all-state tax reports, the tax calculation report and the prorate report.
ledgrix_add_test(tax_taxreports_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tax_reports_all_tax_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tax_reports_prorate_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/tax_reports_tax_calc_test.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/qt_application.cpp
  LIBS ledgrix_tax ledgrix_test_support Qt6::Widgets)
