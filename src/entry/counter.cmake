# The rolling-digit counter control.
target_sources(ledgrix_entry PRIVATE ${CMAKE_CURRENT_LIST_DIR}/odometer.cpp)
