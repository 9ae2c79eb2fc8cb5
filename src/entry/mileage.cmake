# The trip dialog's Mileage page: its three entry schemes and the odometer grid.
target_sources(ledgrix_entry PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/mileage_entry.cpp
  ${CMAKE_CURRENT_LIST_DIR}/odometer_grid.cpp)
target_sources(ledgrix_entry PRIVATE ${CMAKE_CURRENT_LIST_DIR}/edit_trip_mileage_page.cpp)
