# The trip entry dialog: its own test program.
ledgrix_add_test(trip_dialog_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/edit_trip_test.cpp
  LIBS ledgrix_entry ledgrix_test_support Qt6::Widgets Qt6::Test)
