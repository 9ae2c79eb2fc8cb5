# New data sets and the alias relocation: the logic joins ledgrix_data; the
# dialogs (new data set, alias relocation, calculator pop-up) are widgets and
# live in ledgrix_data_dialogs, so that ledgrix_data stays free of Qt Widgets.
list(APPEND LEDGRIX_DATA_SOURCES
  ${CMAKE_CURRENT_SOURCE_DIR}/new_db.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/set_alias.cpp)

add_library(ledgrix_data_dialogs STATIC
  ${CMAKE_CURRENT_SOURCE_DIR}/directory_tree.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/new_data_dir_form.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/set_alias_form.cpp
  ${CMAKE_CURRENT_SOURCE_DIR}/calculator_popup_dialog.cpp)
ledgrix_target(ledgrix_data_dialogs)
# moc cannot parse <compare> (reached through the date and value headers)
# once it knows the compiler's C++20 predefines.
set_target_properties(ledgrix_data_dialogs PROPERTIES AUTOMOC_COMPILER_PREDEFINES OFF)
target_link_libraries(ledgrix_data_dialogs PUBLIC ledgrix_data ledgrix_ui Qt6::Widgets)
