# Cross build of tomarigi.exe for 64-bit Windows with mingw-w64 (POSIX thread model): wide
# Win32 API, everything linked statically so the executable needs no DLL beyond the system's.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(TOMARIGI_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${TOMARIGI_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${TOMARIGI_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${TOMARIGI_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${TOMARIGI_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Tests run the cross-built programs through Wine.
find_program(TOMARIGI_WINE wine64 PATHS /usr/lib/wine NO_DEFAULT_PATH)
if(TOMARIGI_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${TOMARIGI_WINE})
endif()

# _USE_MATH_DEFINES gives M_PI and its kin, as the GNU C library does by default.
add_compile_definitions(UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601
  _USE_MATH_DEFINES)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# No link time in the executables' headers, so that the same sources give the same bytes.
add_link_options(-Wl,--no-insert-timestamp)
