# Statistics, trip list and trip summary reports.
target_sources(ledgrix_reports_trips PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/statistics_work_table.cpp)
target_sources(ledgrix_reports_trips PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/qr_trip_list.cpp)
target_sources(ledgrix_reports_trips PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/trip_summary_work_table.cpp)
