# The viewer access code: its slow key (OpenSSL's PBKDF2), the dialog and the
# command-line option that set it.
find_package(OpenSSL REQUIRED COMPONENTS Crypto)
target_sources(ledgrix_shell PRIVATE
  ${CMAKE_CURRENT_LIST_DIR}/set_access_code.cpp)
target_link_libraries(ledgrix_shell PRIVATE OpenSSL::Crypto)
