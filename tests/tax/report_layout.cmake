# The tax reports read as printed: overlaps, overruns and mixed number formats.
ledgrix_add_test(tax_report_layout_tests
  SOURCES
    ${CMAKE_CURRENT_LIST_DIR}/report_layout_test.cpp
    ${PROJECT_SOURCE_DIR}/tests/support/qt_application.cpp
  LIBS ledgrix_tax ledgrix_test_support Qt6::Widgets)
