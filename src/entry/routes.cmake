# The route and truck-stop editors' logic apart from their dialogs.
target_sources(ledgrix_entry PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/route_editor.cpp
  ${CMAKE_CURRENT_LIST_DIR}/truck_stop_editor.cpp)
