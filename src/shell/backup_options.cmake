# Restoring what the backup to disks wrote.
target_sources(ledgrix_shell PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/disk_restore.cpp)
