# Every dialog of the main menu at its default size: it fits and reads.
ledgrix_add_test(dialog_layout_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/shell_fixture.cpp ${CMAKE_CURRENT_LIST_DIR}/dialog_layout_test.cpp
  LIBS ledgrix_shell ledgrix_test_support)
