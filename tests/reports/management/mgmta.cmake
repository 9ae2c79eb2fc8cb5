# Performance trends, fuel purchase verification, revenue and expense detail reports.
ledgrix_add_test(mgmta_tests
  SOURCES ${PROJECT_SOURCE_DIR}/tests/support/qt_application.cpp
          ${CMAKE_CURRENT_LIST_DIR}/performance_trends_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/fuel_verification_test.cpp
          ${CMAKE_CURRENT_LIST_DIR}/revenue_expense_test.cpp
  LIBS ledgrix_reports_management ledgrix_test_support Qt6::Widgets)
target_include_directories(mgmta_tests PRIVATE ${PROJECT_SOURCE_DIR}/tests/reports/trips)
