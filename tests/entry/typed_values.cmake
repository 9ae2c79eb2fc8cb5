# What a clerk types into the editors is what they store.
list(APPEND LEDGRIX_ENTRY_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/typed_values_test.cpp)
list(APPEND LEDGRIX_ENTRY_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/agency_code_test.cpp)
