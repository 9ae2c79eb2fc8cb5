# The trip dialog's Mileage page and its logic: their own test program.
find_package(Qt6 REQUIRED COMPONENTS Test)
ledgrix_add_test(mileage_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/mileage_entry_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/odometer_grid_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mileage_page_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/qt_application.cpp
  LIBS ledgrix_entry ledgrix_test_support Qt6::Widgets Qt6::Test)
