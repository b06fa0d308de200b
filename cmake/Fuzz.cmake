# DM_FUZZ=ON: every target is built with libFuzzer's coverage instrumentation
# and with AddressSanitizer and UndefinedBehaviorSanitizer; the fuzz targets
# in tests/fuzz add the libFuzzer driver. Needs clang.
if(DM_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "DM_FUZZ needs clang (-DCMAKE_CXX_COMPILER=clang++)")
  endif()
  if(NOT DM_SANITIZE STREQUAL "")
    message(FATAL_ERROR "DM_FUZZ brings its own sanitizers: leave DM_SANITIZE empty")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
