# The layout check at every opening of the database and the table rebuilds.
list(APPEND LEDGRIX_DATA_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/layout_check.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/table_rebuild.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/table_upgrades.cpp)
