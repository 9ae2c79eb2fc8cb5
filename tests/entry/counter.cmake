# The rolling-digit counter control: limits, digit texts, steps and frames.
list(APPEND LEDGRIX_ENTRY_TEST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/odometer_test.cpp)
