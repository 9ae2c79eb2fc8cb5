# The state weight-distance tax returns, their picker and the state mileage tax report.
target_sources(ledgrix_tax PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/state_tax_return_data.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qr_oregon_tax_report.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qr_idaho_tax_report.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qr_kentucky_tax_report.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qr_new_mexico_tax_report.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qr_ny_tax_report_form.cpp
)
