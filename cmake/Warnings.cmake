# Warning set for our own targets only (dm_warnings is linked by each of them).
add_library(dm_warnings INTERFACE)
target_compile_options(dm_warnings INTERFACE -Wall -Wextra -Wshadow -Wimplicit-fallthrough)
if(DM_WERROR)
  target_compile_options(dm_warnings INTERFACE -Werror)
endif()
target_include_directories(dm_warnings INTERFACE ${CMAKE_SOURCE_DIR})
# No fast-math, no contraction: headless runs must be bit-exact everywhere.
target_compile_options(dm_warnings INTERFACE -ffp-contract=off)
