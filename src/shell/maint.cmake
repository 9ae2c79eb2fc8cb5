# Backup to disks and the check and repair of the data files.
target_sources(ledgrix_shell PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/drives.cpp
  ${CMAKE_CURRENT_LIST_DIR}/disk_backup.cpp
  ${CMAKE_CURRENT_LIST_DIR}/kpdx_repair.cpp
  ${CMAKE_CURRENT_LIST_DIR}/repair_db.cpp)
target_link_libraries(ledgrix_shell PRIVATE ZLIB::ZLIB)
