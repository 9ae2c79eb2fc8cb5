# Runs and posts under faults: a clean run leaves no false alarm behind, a
# failing run leaves nothing behind.
ledgrix_add_test(tax_reliability_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/run_faults_test.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/qt_application.cpp
  LIBS ledgrix_tax ledgrix_test_support Qt6::Widgets)
