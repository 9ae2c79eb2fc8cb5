find_package(Qt6 REQUIRED COMPONENTS Test)
# The trip dialog's fuel, road expense and revenue lines and their pages:
# their own test program.
ledgrix_add_test(trip_lines_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/trip_lines_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/edit_trip_lines_pages_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/qt_application.cpp
  LIBS ledgrix_entry ledgrix_test_support Qt6::Widgets Qt6::Test)
