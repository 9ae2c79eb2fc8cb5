# The shared utility procedures, the calculator logic and the date and quarter helpers.
add_library(ledgrix_data_utils STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/utility_proc.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/calculator_engine.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/date_utils.cpp)
ledgrix_target(ledgrix_data_utils)
target_link_libraries(ledgrix_data_utils PUBLIC ledgrix_text ledgrix_db ledgrix_ui_seams ledgrix_core)
