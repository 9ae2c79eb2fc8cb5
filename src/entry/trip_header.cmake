# The trip dialog's Trip page: the trip header, its drivers and trailers, the
# trip search and the trip number dialog, with their logic apart.
target_sources(ledgrix_entry PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/trip_crew.cpp
  ${CMAKE_CURRENT_LIST_DIR}/trip_header.cpp
  ${CMAKE_CURRENT_LIST_DIR}/trip_search.cpp)
target_sources(ledgrix_entry PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/get_trip_number.cpp
  ${CMAKE_CURRENT_LIST_DIR}/search_trip.cpp
  ${CMAKE_CURRENT_LIST_DIR}/edit_trip_header_page.cpp)
