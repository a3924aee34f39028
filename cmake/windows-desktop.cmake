# hearmap.exe: the Windows backend (src/win32: Win32 and GDI, user32's menu bound by name,
# MessageBoxA, the command interpreter and notepad) wired by src/programs/hearmap_windows.cpp, and
# a release zip of each Windows build.
hearmap_layer(win32 LINKS snapshot)
target_link_libraries(hearmap_win32 PUBLIC user32 gdi32 shell32)

add_executable(hearmap WIN32 src/programs/hearmap_windows.cpp)
target_link_libraries(hearmap PRIVATE hearmap_app hearmap_win32)

# hearmap-with-feed.exe ("Hearmap with WSJT-X feed"): the feed hidden beside Hearmap, ended with it.
add_executable(hearmap-with-feed WIN32 src/programs/hearmap_with_feed.cpp)
target_link_libraries(hearmap-with-feed PRIVATE hearmap_launcher)

# ---- the resources of every Windows program: the icon, the version information, the manifest ----
#
# The icon is made from data/icons/hicolor by icotool (Debian's icoutils): each size below 256 as a
# 32-bit bitmap with its alpha, 256 as the PNG itself, as Windows from Vista on reads it. The
# version information comes from PROJECT_VERSION; the manifest (data/windows/hearmap.manifest) asks
# for no administrator, common controls 6 and the system's DPI (the window scales itself).
enable_language(RC)
find_program(HEARMAP_ICOTOOL icotool)
if(NOT HEARMAP_ICOTOOL)
  message(FATAL_ERROR "icotool is needed for the Windows icon (Debian: icoutils)")
endif()
set(HEARMAP_PUBLISHER "The Hearmap developers")
set(HEARMAP_RESOURCES ${PROJECT_BINARY_DIR}/resources)
set(HEARMAP_ICON ${HEARMAP_RESOURCES}/hearmap.ico)
file(GLOB HEARMAP_ICON_SIZES RELATIVE ${PROJECT_SOURCE_DIR}/data/icons/hicolor
     CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/data/icons/hicolor/*/apps/hearmap.png)
list(SORT HEARMAP_ICON_SIZES COMPARE NATURAL)  # 16 first
set(HEARMAP_ICON_ARGUMENTS)
set(HEARMAP_ICON_PNGS)
foreach(size ${HEARMAP_ICON_SIZES})
  set(png ${PROJECT_SOURCE_DIR}/data/icons/hicolor/${size})
  list(APPEND HEARMAP_ICON_PNGS ${png})
  if(size MATCHES "^256x256/")
    list(APPEND HEARMAP_ICON_ARGUMENTS --raw=${png})
  else()
    list(APPEND HEARMAP_ICON_ARGUMENTS ${png})
  endif()
endforeach()
add_custom_command(OUTPUT ${HEARMAP_ICON}
  COMMAND ${HEARMAP_ICOTOOL} --create --bit-depth=32 --output=${HEARMAP_ICON} ${HEARMAP_ICON_ARGUMENTS}
  DEPENDS ${HEARMAP_ICON_PNGS}
  COMMENT "Making hearmap.ico"
  VERBATIM)
add_custom_target(hearmap_icon DEPENDS ${HEARMAP_ICON})
string(REPLACE "." "," HEARMAP_VERSION_COMMAS "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
set(HEARMAP_VERSION_QUAD "${PROJECT_VERSION_MAJOR}.${PROJECT_VERSION_MINOR}.${PROJECT_VERSION_PATCH}.0")
set(HEARMAP_RC_MANIFEST ${HEARMAP_RESOURCES}/hearmap.manifest)
configure_file(${PROJECT_SOURCE_DIR}/data/windows/hearmap.manifest ${HEARMAP_RC_MANIFEST} @ONLY)

# hearmap_windows_program(TARGET DESCRIPTION): gives the program's .exe the icon, the manifest and
# version information that names it DESCRIPTION (its Properties page, the Task Manager), and puts
# it into the release.
function(hearmap_windows_program target description)
  set(HEARMAP_RC_NAME ${target})
  set(HEARMAP_RC_FILE ${target}.exe)
  set(HEARMAP_RC_DESCRIPTION ${description})
  set(HEARMAP_RC_ICON ${HEARMAP_ICON})
  set(rc ${HEARMAP_RESOURCES}/${target}.rc)
  configure_file(${PROJECT_SOURCE_DIR}/data/windows/program.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
  set_source_files_properties(${rc} PROPERTIES OBJECT_DEPENDS "${HEARMAP_ICON};${HEARMAP_RC_MANIFEST}")
  add_dependencies(${target} hearmap_icon)
  set_property(GLOBAL APPEND PROPERTY HEARMAP_WINDOWS_PROGRAMS ${target})
endfunction()

# The release: the programs, the help text, the sample settings and the licence in one folder, as
# a zip (`release-zip`, the portable case) and as an installer (`installer`, NSIS's makensis).
#   cmake --build build-win64 --target release-zip installer
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(HEARMAP_WINDOWS_FLAVOUR win64)
else()
  set(HEARMAP_WINDOWS_FLAVOUR win32)
endif()
set(HEARMAP_RELEASE_NAME hearmap-${PROJECT_VERSION}-${HEARMAP_WINDOWS_FLAVOUR})
# The text files with Windows line breaks, for every editor there.
set(HEARMAP_RELEASE_TEXTS ${PROJECT_BINARY_DIR}/release-texts)
foreach(text "Hearmap Help.txt" Hearmap.SET)
  configure_file("${PROJECT_SOURCE_DIR}/data/${text}" "${HEARMAP_RELEASE_TEXTS}/${text}" @ONLY NEWLINE_STYLE CRLF)
endforeach()
configure_file(${PROJECT_SOURCE_DIR}/COPYING ${HEARMAP_RELEASE_TEXTS}/COPYING.txt @ONLY NEWLINE_STYLE CRLF)
# The sample of the feed's options that hearmap-with-feed.exe reads.
configure_file(${PROJECT_SOURCE_DIR}/data/windows/feed-options.txt ${HEARMAP_RELEASE_TEXTS}/feed-options.txt
               @ONLY NEWLINE_STYLE CRLF)
set(HEARMAP_RELEASE_STAGE ${PROJECT_BINARY_DIR}/release/${HEARMAP_RELEASE_NAME})

# hearmap_windows_release(PROGRAM...): the release zip and the installer of the programs.
function(hearmap_windows_release)
  set(executables)
  set(install_lines)
  set(remove_lines)
  foreach(program ${ARGN})
    list(APPEND executables $<TARGET_FILE:${program}>)
    string(APPEND install_lines "  File \"\${STAGE}\\${program}.exe\"\n")
    string(APPEND remove_lines "  Delete \"$INSTDIR\\${program}.exe\"\n")
  endforeach()
  add_custom_target(release-stage
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${HEARMAP_RELEASE_STAGE}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${HEARMAP_RELEASE_STAGE}
    COMMAND ${CMAKE_COMMAND} -E copy ${executables}
            "${HEARMAP_RELEASE_TEXTS}/Hearmap Help.txt" ${HEARMAP_RELEASE_TEXTS}/Hearmap.SET
            ${HEARMAP_RELEASE_TEXTS}/COPYING.txt ${HEARMAP_RELEASE_STAGE}
    COMMAND ${CMAKE_COMMAND} -E copy ${HEARMAP_RELEASE_TEXTS}/feed-options.txt ${HEARMAP_RELEASE_STAGE}
    DEPENDS ${ARGN}
    VERBATIM)
  add_custom_target(release-zip
    COMMAND ${CMAKE_COMMAND} -E chdir ${PROJECT_BINARY_DIR}/release
            ${CMAKE_COMMAND} -E tar cf ${PROJECT_BINARY_DIR}/${HEARMAP_RELEASE_NAME}.zip --format=zip ${HEARMAP_RELEASE_NAME}
    COMMENT "Making ${HEARMAP_RELEASE_NAME}.zip"
    VERBATIM)
  add_dependencies(release-zip release-stage)

  find_program(HEARMAP_MAKENSIS makensis)  # Debian's nsis
  if(NOT HEARMAP_MAKENSIS)
    message(STATUS "makensis not found (Debian: nsis): no installer target")
    return()
  endif()
  set(programs_nsh ${HEARMAP_RESOURCES}/installer-programs.nsh)
  file(WRITE ${programs_nsh} "; The programs of the release (cmake/windows-desktop.cmake).\n"
       "!macro HEARMAP_INSTALL_PROGRAMS\n${install_lines}!macroend\n"
       "!macro HEARMAP_REMOVE_PROGRAMS\n${remove_lines}!macroend\n")
  set(setup ${PROJECT_BINARY_DIR}/${HEARMAP_RELEASE_NAME}-setup.exe)
  add_custom_target(installer
    COMMAND ${HEARMAP_MAKENSIS} -V2 -NOCD
            -DVERSION=${PROJECT_VERSION} -DVERSION_QUAD=${HEARMAP_VERSION_QUAD}
            -DFLAVOUR=${HEARMAP_WINDOWS_FLAVOUR} -DPUBLISHER=${HEARMAP_PUBLISHER}
            -DSTAGE=${HEARMAP_RELEASE_STAGE} -DPROGRAMS=${programs_nsh} -DICON=${HEARMAP_ICON}
            -DOUTFILE=${setup} ${PROJECT_SOURCE_DIR}/data/windows/installer.nsi
    COMMENT "Making ${HEARMAP_RELEASE_NAME}-setup.exe"
    VERBATIM)
  add_dependencies(installer release-stage)
endfunction()

# Every Windows program, once the whole build is described (so that each target exists by then).
function(hearmap_windows_programs)
  hearmap_windows_program(hearmap "Hearmap: chart of the stations heard")
  hearmap_windows_program(hearmap-render "Hearmap's chart drawn into a PNG file")
  if(TARGET hearmap-feed)
    hearmap_windows_program(hearmap-feed "Hearmap's feed from the decoder")
    hearmap_windows_program(hearmap-with-feed "Hearmap with its feed from the decoder")
  endif()
  get_property(programs GLOBAL PROPERTY HEARMAP_WINDOWS_PROGRAMS)
  hearmap_windows_release(${programs})
endfunction()
cmake_language(DEFER CALL hearmap_windows_programs)
