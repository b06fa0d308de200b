# Warning set for our own targets only (dm_warnings is linked by each of
# them). Include roots are not here: see IncludeViews.cmake.
add_library(dm_warnings INTERFACE)
target_compile_options(dm_warnings INTERFACE -Wall -Wextra -Wshadow -Wimplicit-fallthrough)
# GCC 12 reports std::string copies inlined at -O2 as overlapping or
# overflowing (its bugs 105329 and 105651); nothing of ours is behind them.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(dm_warnings INTERFACE -Wno-restrict -Wno-stringop-overflow)
endif()
if(DM_WERROR)
  target_compile_options(dm_warnings INTERFACE -Werror)
endif()
# No fast-math, no contraction: headless runs must be bit-exact everywhere.
target_compile_options(dm_warnings INTERFACE -ffp-contract=off)
