# hearmap.exe: the Windows backend (src/desktop/win32: Win32 and GDI, user32's menu bound by name,
# MessageBoxA, the command interpreter and notepad) wired by src/programs/hearmap_windows.cpp, and
# a release zip of each Windows build.
file(GLOB HEARMAP_WIN32_SOURCES CONFIGURE_DEPENDS src/desktop/win32/*.cpp)
add_library(hearmap_win32 STATIC ${HEARMAP_WIN32_SOURCES})
target_link_libraries(hearmap_win32 PUBLIC hearmap_surface_snapshot user32 gdi32 shell32)
hearmap_expose(hearmap_win32 desktop/win32)

add_executable(hearmap WIN32 src/programs/hearmap_windows.cpp)
target_link_libraries(hearmap PRIVATE hearmap_app hearmap_win32)

# The release zip: the three programs, the help text, the sample settings and the licence, in one
# folder. `cmake --build build-win64 --target release-zip`
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(HEARMAP_WINDOWS_FLAVOUR win64)
else()
  set(HEARMAP_WINDOWS_FLAVOUR win32)
endif()
set(HEARMAP_ZIP_NAME hearmap-${PROJECT_VERSION}-${HEARMAP_WINDOWS_FLAVOUR})
# The text files with Windows line breaks, for every editor there.
set(HEARMAP_ZIP_TEXTS ${PROJECT_BINARY_DIR}/release-texts)
foreach(text "Hearmap Help.txt" Hearmap.SET)
  configure_file("${PROJECT_SOURCE_DIR}/data/${text}" "${HEARMAP_ZIP_TEXTS}/${text}" @ONLY NEWLINE_STYLE CRLF)
endforeach()
configure_file(${PROJECT_SOURCE_DIR}/COPYING ${HEARMAP_ZIP_TEXTS}/COPYING.txt @ONLY NEWLINE_STYLE CRLF)
set(HEARMAP_ZIP_STAGE ${PROJECT_BINARY_DIR}/release/${HEARMAP_ZIP_NAME})
add_custom_target(release-zip
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${HEARMAP_ZIP_STAGE}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${HEARMAP_ZIP_STAGE}
  COMMAND ${CMAKE_COMMAND} -E copy $<TARGET_FILE:hearmap> $<TARGET_FILE:hearmap-render> $<TARGET_FILE:hearmap-feed>
          "${HEARMAP_ZIP_TEXTS}/Hearmap Help.txt" ${HEARMAP_ZIP_TEXTS}/Hearmap.SET ${HEARMAP_ZIP_TEXTS}/COPYING.txt
          ${HEARMAP_ZIP_STAGE}
  COMMAND ${CMAKE_COMMAND} -E chdir ${PROJECT_BINARY_DIR}/release
          ${CMAKE_COMMAND} -E tar cf ${PROJECT_BINARY_DIR}/${HEARMAP_ZIP_NAME}.zip --format=zip ${HEARMAP_ZIP_NAME}
  DEPENDS hearmap hearmap-render hearmap-feed
  COMMENT "Making ${HEARMAP_ZIP_NAME}.zip"
  VERBATIM)
