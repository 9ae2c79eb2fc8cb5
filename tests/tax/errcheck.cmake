# The data error check, its repairs and its dialog.
ledgrix_add_test(tax_errcheck_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/error_check_check_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/error_check_repairs_test.cpp
    ${CMAKE_CURRENT_LIST_DIR}/error_check_dialog_test.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/qt_application.cpp
  LIBS ledgrix_tax ledgrix_test_support Qt6::Widgets)
