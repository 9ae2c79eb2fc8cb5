# The backup's options, its restore and the unfinished backups restore refuses.
ledgrix_add_test(backup_options_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/backup_options_test.cpp
          ${PROJECT_SOURCE_DIR}/tests/support/qt_application.cpp
  LIBS ledgrix_shell ledgrix_test_support Qt6::Widgets)
