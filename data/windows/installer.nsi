; Hearmap's Windows installer (NSIS), made by the build's `installer` target
; (cmake/windows-desktop.cmake), which passes:
;   VERSION, VERSION_QUAD, FLAVOUR (win64 or win32), PUBLISHER, STAGE (the release folder, as in the
;   zip), PROGRAMS (an include file of the programs' names, one list in the build), ICON, OUTFILE
;
; A per-user install: no administrator, into %LOCALAPPDATA%\Programs\Hearmap, a folder the user owns
; (Hearmap works in the folder of its program and reads its settings there). Start-menu entries for
; Hearmap, Hearmap with its feed, the feed's options and the help, an entry in Apps under HKCU.
; The user's Hearmap.SET and feed-options.txt are never overwritten and never removed: an install
; or upgrade puts the sample there only when there is none.
Unicode true
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true
ManifestSupportedOS all

!include "MUI2.nsh"
!include "FileFunc.nsh"
!include "${PROGRAMS}"

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Hearmap"
!define MENU_FOLDER "$SMPROGRAMS\Hearmap"

Name "Hearmap ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Hearmap"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
BrandingText "Hearmap ${VERSION} (${FLAVOUR})"

VIProductVersion "${VERSION_QUAD}"
VIFileVersion "${VERSION_QUAD}"
VIAddVersionKey "ProductName" "Hearmap"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "Hearmap ${VERSION} setup"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "LegalCopyright" "GNU General Public License, version 2 or later"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_FINISHPAGE_RUN "$INSTDIR\hearmap.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Start Hearmap"
!define MUI_FINISHPAGE_SHOWREADME "$INSTDIR\Hearmap Help.txt"
!define MUI_FINISHPAGE_SHOWREADME_TEXT "Show the help"
!define MUI_FINISHPAGE_SHOWREADME_NOTCHECKED
!insertmacro MUI_PAGE_WELCOME
!insertmacro MUI_PAGE_LICENSE "${STAGE}\COPYING.txt"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Section "Hearmap"
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  !insertmacro HEARMAP_INSTALL_PROGRAMS
  File "${STAGE}\Hearmap Help.txt"
  File "${STAGE}\COPYING.txt"
  ; The settings are the user's: the sample only where there are none (any letter case).
  IfFileExists "$INSTDIR\Hearmap.SET" keep_settings
    File "${STAGE}\Hearmap.SET"
    Goto settings_done
  keep_settings:
    DetailPrint "Your settings $INSTDIR\Hearmap.SET are kept as they are."
  settings_done:
  IfFileExists "$INSTDIR\feed-options.txt" feed_options_done
    File "${STAGE}\feed-options.txt"
  feed_options_done:

  WriteUninstaller "$INSTDIR\Uninstall.exe"

  CreateDirectory "${MENU_FOLDER}"
  CreateShortcut "${MENU_FOLDER}\Hearmap.lnk" "$INSTDIR\hearmap.exe" "" "$INSTDIR\hearmap.exe" 0
  CreateShortcut "${MENU_FOLDER}\Hearmap with WSJT-X feed.lnk" "$INSTDIR\hearmap-with-feed.exe" "" "$INSTDIR\hearmap.exe" 0
  CreateShortcut "${MENU_FOLDER}\Edit feed options.lnk" "$INSTDIR\feed-options.txt"
  CreateShortcut "${MENU_FOLDER}\Hearmap Help.lnk" "$INSTDIR\Hearmap Help.txt"

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Hearmap"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\hearmap.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" "$0"
SectionEnd

; Removes what the installer put there and the feed's last messages; the user's settings, the
; feed's options and whatever else the user keeps in the folder stay (and the folder with them).
Section "Uninstall"
  SetShellVarContext current
  !insertmacro HEARMAP_REMOVE_PROGRAMS
  Delete "$INSTDIR\Hearmap Help.txt"
  Delete "$INSTDIR\COPYING.txt"
  Delete "$INSTDIR\feed-messages.txt"
  Delete "$INSTDIR\feed-messages-old.txt"
  Delete "$INSTDIR\Uninstall.exe"
  Delete "${MENU_FOLDER}\Hearmap.lnk"
  Delete "${MENU_FOLDER}\Hearmap with WSJT-X feed.lnk"
  Delete "${MENU_FOLDER}\Edit feed options.lnk"
  Delete "${MENU_FOLDER}\Hearmap Help.lnk"
  RMDir "${MENU_FOLDER}"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  IfFileExists "$INSTDIR\Hearmap.SET" 0 +3
    DetailPrint "Your settings $INSTDIR\Hearmap.SET are kept."
    MessageBox MB_OK|MB_ICONINFORMATION "Hearmap is removed. Your settings are kept in$\r$\n$INSTDIR\Hearmap.SET" /SD IDOK
  RMDir "$INSTDIR"
SectionEnd
