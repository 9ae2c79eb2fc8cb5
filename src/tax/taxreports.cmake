# The all-state tax reports (fleet and by tractor), the tax calculation report
# and the prorate report.
target_sources(ledgrix_tax PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/qr_all_tax.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qr_alltax_by_truck.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qr_prorate_report.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qr_truck_pro_rate.cpp
)
