# The route and truck-stop editors: their own test program.
ledgrix_add_test(routes_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/route_editor_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/truck_stop_editor_test.cpp
  ${PROJECT_SOURCE_DIR}/tests/support/qt_application.cpp
  LIBS ledgrix_entry ledgrix_test_support Qt6::Widgets)
