# Tests of the per-table upgrades of tractors, trailers, stored rates and per-tractor calculations.
list(APPEND LEDGRIX_DATA_TEST_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/table_upgrades_more_test.cpp)
