# Stop in the check and repair of the data files.
ledgrix_add_test(repair_stop_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/repair_stop_test.cpp
          ${PROJECT_SOURCE_DIR}/tests/support/qt_application.cpp
  LIBS ledgrix_shell ledgrix_test_support Qt6::Widgets Qt6::Test)
