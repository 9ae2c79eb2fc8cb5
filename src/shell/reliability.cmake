# The program start under faults: an unreadable configuration, a damaged,
# read-only or busy data set.
target_sources(ledgrix_shell PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/engine_config.cpp
  ${CMAKE_CURRENT_LIST_DIR}/open_failure.cpp)
