# Tests of the state tax agency editor and the tax rate viewer.
list(APPEND LEDGRIX_ENTRY_TEST_SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/state_agency_editor_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/edit_state_test.cpp)
list(APPEND LEDGRIX_ENTRY_TEST_SOURCES ${CMAKE_CURRENT_LIST_DIR}/view_tax_rate_form_test.cpp)
