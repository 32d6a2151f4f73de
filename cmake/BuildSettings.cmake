# Settings fixed at build time; two of them can be overridden at run time (see service_addresses.h).
set(MIRVANE_SERVICE_BASE_URL "https://api.mirvane.app" CACHE STRING "Service base URL (https origin, no trailing slash)")
set(MIRVANE_WEBSITE_BASE_URL "https://mirvane.app" CACHE STRING "Website base URL (invite links, update feed)")
set(MIRVANE_SERVICE_DOMAIN "mirvane.app" CACHE STRING "Registrable domain of the hosted service")
set(MIRVANE_UPDATER_PUBLIC_KEY "RWQf6LRCGA9i53mlYecO4IzT51TGPpvWucNSCh1CBM0QTaLn73Y7GFO3" CACHE STRING "Updater public key (minisign format, base64)")
set(MIRVANE_VERSION "${PROJECT_VERSION}")
configure_file(${CMAKE_CURRENT_LIST_DIR}/build_settings.h.in ${CMAKE_BINARY_DIR}/generated/mirvane/build_settings.h @ONLY)
add_library(mirvane_build_settings INTERFACE)
target_include_directories(mirvane_build_settings INTERFACE ${CMAKE_BINARY_DIR}/generated)
