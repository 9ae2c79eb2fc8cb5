# The viewer's access-code tests type into the dialogs' edits.
find_package(Qt6 REQUIRED COMPONENTS Test)
target_link_libraries(shell_maint_tests PRIVATE Qt6::Test)
