# The data module's services and the database tools: open and close, aliases
# and work directories, table definitions and creation on demand, record keys.
list(APPEND LEDGRIX_DATA_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/data_module.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/db_tools.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/db_tools_keys.cpp)
