# The data error check, its repairs and their dialog (ck_exception_form.cpp is
# listed by the folder). The dialog shows the entry folder's rolling counters.
target_sources(ledgrix_tax PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/ck_exception.cpp
  ${CMAKE_CURRENT_LIST_DIR}/data_error_check.cpp
  ${CMAKE_CURRENT_LIST_DIR}/data_error_repairs.cpp)
target_link_libraries(ledgrix_tax PUBLIC ledgrix_entry)
