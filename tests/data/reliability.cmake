# Data sets that lost tables or fields outside the program.
list(APPEND LEDGRIX_DATA_TEST_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/lost_layout_test.cpp)
