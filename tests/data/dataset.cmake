# Tests of the new data set, the alias relocation and the calculator pop-up.
# Their dialogs need Qt Widgets, so they build as their own binary.
ledgrix_add_test(dataset_tests
  SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/new_db_test.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/set_alias_test.cpp
          ${CMAKE_CURRENT_SOURCE_DIR}/calculator_popup_test.cpp
  LIBS ledgrix_data_dialogs ledgrix_test_support)
