# The Windows build (cross-compiled with the toolchains beside this file): the same core, the
# Windows side of base (src/base/*_win32.cpp: the file access, the stop signals, ...), and
# hearmap-render.exe.
if(NOT CMAKE_CROSSCOMPILING AND NOT MINGW)
  message(FATAL_ERROR "Hearmap's Windows build is made with MinGW-w64: scripts/build-windows.sh")
endif()
add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
