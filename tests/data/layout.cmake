# Tests of the layout check and the table rebuilds.
list(APPEND LEDGRIX_DATA_TEST_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/layout_check_test.cpp)
