# The reads and writes behind the tax dialogs.
target_sources(ledgrix_tax PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/setup_mileage_report_data.cpp
  ${CMAKE_CURRENT_LIST_DIR}/setup_tax_calc_report_data.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tax_rate_report_setup_data.cpp
  ${CMAKE_CURRENT_LIST_DIR}/setup_all_tax_report_data.cpp
  ${CMAKE_CURRENT_LIST_DIR}/tax_report_lists.cpp
  ${CMAKE_CURRENT_LIST_DIR}/calculate_state_taxes_data.cpp
)
