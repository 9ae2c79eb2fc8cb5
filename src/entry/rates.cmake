# Tax-rate sets and truck weight-distance rates: the logic behind the rate dialogs.
target_sources(ledgrix_entry PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/pending_rate_set.cpp
  ${CMAKE_CURRENT_LIST_DIR}/rate_replicator.cpp
  ${CMAKE_CURRENT_LIST_DIR}/stored_rate_sets.cpp
  ${CMAKE_CURRENT_LIST_DIR}/truck_rate_editor.cpp)
# The rate dialogs beyond the shells listed in CMakeLists.txt.
target_sources(ledgrix_entry PRIVATE ${CMAKE_CURRENT_LIST_DIR}/truck_rate_edit.cpp)
