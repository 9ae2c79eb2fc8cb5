# Long runs stopped from their dialogs leave nothing behind.
ledgrix_add_test(tax_stop_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/tax_calc_stop_test.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/qt_application.cpp
  LIBS ledgrix_tax ledgrix_test_support Qt6::Widgets Qt6::Test)
