# The state tax returns, their picker, the state tax dialog and the state mileage tax report.
ledgrix_add_test(tax_statetax_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/state_tax_returns_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/state_tax_mileage_report_test.cpp
          ${PROJECT_SOURCE_DIR}/tests/support/qt_application.cpp
  LIBS ledgrix_tax ledgrix_test_support Qt6::Widgets)
