# The program start under faults: an unreadable configuration file, a
# damaged or busy data set.
ledgrix_add_test(shell_reliability_tests
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/shell_fixture.cpp ${CMAKE_CURRENT_LIST_DIR}/startup_faults_test.cpp
  LIBS ledgrix_shell ledgrix_test_support)
