# The profitability tests read the PDF page streams back.
target_link_libraries(reports_management_mgmtb_tests PRIVATE ZLIB::ZLIB)
