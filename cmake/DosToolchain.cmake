# Cross build of the system's own code as a real-mode MS-DOS program for an
# 80386: clang's 16-bit mode (32-bit code with operand and address size
# prefixes), GNU ld with platform/dos/diskmag.ld, no C or C++ library beyond
# the headers of <cstdint> and <array> (lib32stdc++-12-dev).
#   cmake --preset dos -DDM_HOST_TOOLS=<native build>/DiskmagHostTools.cmake
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(DM_DOS ON)

find_program(DM_DOS_CLANGXX NAMES clang++-14 clang++ REQUIRED)
find_program(DM_DOS_CLANG NAMES clang-14 clang REQUIRED)
set(CMAKE_CXX_COMPILER ${DM_DOS_CLANGXX})
set(CMAKE_ASM_COMPILER ${DM_DOS_CLANG})
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(dm_dos_target_flags "-m16 -march=i386")
# No exceptions, RTTI, unwind tables, stack protector, thread-safe statics or
# position independence: nothing of the run-time support they need exists.
# One section a function and an object, so the linker script can place the
# large constants by name and the linker can drop what nothing calls.
set(CMAKE_CXX_FLAGS_INIT "${dm_dos_target_flags} -ffreestanding -fno-exceptions -fno-rtti \
-fno-stack-protector -fno-pic -fno-asynchronous-unwind-tables -fno-unwind-tables \
-fno-threadsafe-statics -mregparm=3 -ffunction-sections -fdata-sections \
-isystem ${CMAKE_CURRENT_LIST_DIR}/dos-include -idirafter /usr/include/x86_64-linux-gnu")
set(CMAKE_ASM_FLAGS_INIT "${dm_dos_target_flags}")
# Size first (one 64 KB code segment); no debug-build segment checks in the
# DOS program, which has nowhere to report them: the hosted debug build
# carries them.
foreach(config DEBUG RELEASE RELWITHDEBINFO MINSIZEREL)
  set(CMAKE_CXX_FLAGS_${config}_INIT "-Oz -DNDEBUG")
endforeach()
set(CMAKE_EXE_LINKER_FLAGS_INIT "${dm_dos_target_flags} -nostdlib -static -fuse-ld=bfd")

set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
