# Grid column titles of the master-data editors.
list(APPEND LEDGRIX_ENTRY_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/grid_titles_test.cpp)
