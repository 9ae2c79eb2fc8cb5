# Posting of calculation sets to history and the IFTA quarterly report.
target_sources(ledgrix_tax PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/tax_posting.cpp
)
target_sources(ledgrix_tax PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ifta_report_data.cpp
  ${CMAKE_CURRENT_LIST_DIR}/qr_ifta.cpp
)
