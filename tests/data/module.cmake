# Tests of the data module's services and the database tools.
list(APPEND LEDGRIX_DATA_TEST_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/data_module_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/db_tools_test.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/record_keys_test.cpp)
