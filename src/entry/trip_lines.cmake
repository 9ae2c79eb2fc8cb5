# The trip dialog's fuel, road expense and revenue lines and their pages.
target_sources(ledgrix_entry PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/trip_lines.cpp
  ${CMAKE_CURRENT_LIST_DIR}/edit_trip_lines_pages.cpp)
