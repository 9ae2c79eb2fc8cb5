# Mileage totals by tractor or trailer and jurisdiction, and the trip detail report.
target_sources(ledgrix_reports_trips PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/mileage_totals_work_table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mileage_totals_form.cpp
  ${CMAKE_CURRENT_LIST_DIR}/trip_detail_work_table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/mileage_totals_dialog.cpp)
