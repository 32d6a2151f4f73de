# cmake -DFILE=path -DSHA256=hex -P VerifySha256.cmake: fails unless the file has that digest.
if(NOT EXISTS "${FILE}")
  message(FATAL_ERROR "${FILE} is missing (run scripts/bootstrap.sh)")
endif()
file(SHA256 "${FILE}" actual)
if(NOT actual STREQUAL SHA256)
  message(FATAL_ERROR "${FILE}: sha256 ${actual}, expected ${SHA256}")
endif()
