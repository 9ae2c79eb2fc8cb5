# Tests of the dataset rules, record tests and recap, work tables and the sortable query.
list(APPEND LEDGRIX_DATA_TEST_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/dataset_rules_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/record_tests_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/work_tables_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/sortable_query_test.cpp)
