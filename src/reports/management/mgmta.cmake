# Performance trends, fuel purchase verification, revenue and expense detail reports.
target_sources(ledgrix_reports_management PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/management_work_table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qr_interval_utilization.cpp
  ${CMAKE_CURRENT_LIST_DIR}/fuel_verification_data.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qr_fuel_purch_verification.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qr_fuel_purch_ver_totals.cpp
  ${CMAKE_CURRENT_LIST_DIR}/money_detail_report.cpp
  ${CMAKE_CURRENT_LIST_DIR}/money_detail_setup.cpp
)
target_link_libraries(ledgrix_reports_management PUBLIC ledgrix_reports)
