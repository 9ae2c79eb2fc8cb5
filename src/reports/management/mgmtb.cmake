# Resource combinations and profitability reports.
if(NOT TARGET ledgrix_reports)
  add_subdirectory(${PROJECT_SOURCE_DIR}/src/reports ${PROJECT_BINARY_DIR}/src/reports)
endif()
target_sources(ledgrix_reports_management PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/report_work_table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/resource_combo_work_table.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qr_resource_combo.cpp)
target_link_libraries(ledgrix_reports_management PUBLIC ledgrix_reports)
target_sources(ledgrix_reports_management PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/profitability_work_table.cpp)
target_sources(ledgrix_reports_management PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/qr_profitability_report.cpp)
target_sources(ledgrix_reports_management PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/qr_profitability_breakdown.cpp)
