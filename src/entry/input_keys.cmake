# The keys of the entry dialogs' phone, fax and number boxes.
target_sources(ledgrix_entry PRIVATE ${CMAKE_CURRENT_LIST_DIR}/phone_box.cpp)
