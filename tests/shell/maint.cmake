# Tests of the backup to disks and of the check and repair of the data files.
ledgrix_add_test(maint_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/backup_test.cpp ${CMAKE_CURRENT_LIST_DIR}/repair_test.cpp
          ${PROJECT_SOURCE_DIR}/tests/support/qt_application.cpp
  LIBS ledgrix_shell ledgrix_test_support Qt6::Widgets ZLIB::ZLIB)
