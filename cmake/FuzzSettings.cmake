# Compiler settings of the fuzz build. Every library compiled here is instrumented for
# libFuzzer's coverage and checked by AddressSanitizer and UndefinedBehaviorSanitizer;
# Qt and the other system libraries stay uninstrumented.
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "MIRVANE_FUZZ needs clang (configure with -DCMAKE_CXX_COMPILER=clang++)")
endif()
# Qt's own assertions stay on (Q_ASSERT in inline container code catches bad indexes).
set(CMAKE_BUILD_TYPE Debug CACHE STRING "" FORCE)
set(CMAKE_BUILD_TYPE Debug)
set(CMAKE_C_FLAGS_DEBUG "-O1 -gline-tables-only")
set(CMAKE_CXX_FLAGS_DEBUG "-O1 -gline-tables-only")
# -fsanitize=function is left out: with coverage it breaks clang 14 on coroutines
# ("Cannot represent a difference across sections").
add_compile_options(-fsanitize=address,undefined -fno-sanitize=function -fsanitize=fuzzer-no-link
  -fno-sanitize-recover=all -fno-omit-frame-pointer)
add_link_options(-fsanitize=address,undefined -fno-sanitize=function)
