# The master-data editors: drivers, tractors, trailers and trip codes.
list(APPEND LEDGRIX_ENTRY_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/master_editors_test.cpp)
list(APPEND LEDGRIX_ENTRY_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/master_editor_dialogs_test.cpp)
