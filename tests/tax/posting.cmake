# Posting of calculation sets to history and the IFTA quarterly report.
ledgrix_add_test(tax_posting_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/posting_history_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/ifta_report_form_test.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/qt_application.cpp
  LIBS ledgrix_tax ledgrix_test_support Qt6::Widgets)
