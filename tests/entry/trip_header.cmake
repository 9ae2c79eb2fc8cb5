# The Trip page of the trip dialog and its logic: a test program of its own.
find_package(Qt6 REQUIRED COMPONENTS Test)
ledgrix_add_test(trip_header_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/trip_header_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/trip_search_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/trip_header_page_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/qt_application.cpp
  LIBS ledgrix_entry ledgrix_test_support Qt6::Widgets Qt6::Test)
