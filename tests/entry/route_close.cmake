# One click on Close closes the route editor, however the clerk left it.
ledgrix_add_test(route_close_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/route_close_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/qt_application.cpp
  LIBS ledgrix_entry ledgrix_test_support Qt6::Widgets Qt6::Test)
