# The Windows build (cross-compiled with the toolchains beside this file): the same core, the
# Windows file access (src/base/platform_file_win32.cpp), and hearmap-render.exe.
if(NOT CMAKE_CROSSCOMPILING AND NOT MINGW)
  message(FATAL_ERROR "Hearmap's Windows build is made with MinGW-w64: scripts/build-windows.sh")
endif()
add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0601)
