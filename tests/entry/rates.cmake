# Tax-rate sets and truck weight-distance rates: their own test program, which
# also reads the written rates back through the tax calculation's rate arrays.
ledgrix_add_test(rates_tests SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/pending_rates_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/replicate_rates_test.cpp
  ${CMAKE_CURRENT_LIST_DIR}/truck_rates_test.cpp
  LIBS ledgrix_entry ledgrix_tax ledgrix_test_support Qt6::Widgets)
