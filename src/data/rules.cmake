# Dataset rules, record tests and trip recap, report work tables, the sortable
# query and the registry of open dialogs.
list(APPEND LEDGRIX_DATA_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/dataset_rules.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/dialog_registry.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/db_tools_recap.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/db_tools_work_tables.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/sortable_query.cpp)
