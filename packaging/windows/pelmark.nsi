; The installer beside the zip: Pelmark! for the current user, without administrator rights, under
; %LOCALAPPDATA%\Programs\Pelmark, with a Start-menu shortcut and an entry in Windows' list of
; installed programs, and replays (.replay) opening in the game. Its last page offers to start the game.
; The uninstaller takes the program away and leaves the player's own files (the
; settings and screenshots under %APPDATA%\pelmark) where they are.
; cmake/windows.cmake runs makensis with VERSION, STAGE (the zip's unpacked folder), ICON and OUTFILE.
; Both run silently with /S.
; A 64-bit installer for a 64-bit game (and wine64 alone runs it in the tests).
Target amd64-unicode
; The file is named pelmark-<version>-setup.exe, as players look for; the manifest NSIS writes asks for
; no elevation, which is what that name would otherwise make Windows guess.
!pragma warning disable 9000
SetCompressor /SOLID lzma
RequestExecutionLevel user
; Sharp text on a scaled display, as the game itself is (pelmark.manifest).
ManifestDPIAware true

!include MUI2.nsh
!include FileFunc.nsh

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Pelmark"
; A replay opens in the game. Another program that already owns .replay keeps it: ours is then one
; of the choices in "Open with".
!define REPLAY_CLASS "Pelmark.Replay"

Name "Pelmark! ${VERSION}"
OutFile "${OUTFILE}"
!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
InstallDir "$LOCALAPPDATA\Programs\Pelmark"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"
ShowInstDetails nevershow
ShowUninstDetails nevershow

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1033 "ProductName" "Pelmark!"
VIAddVersionKey /LANG=1033 "FileDescription" "Pelmark! ${VERSION} setup"
VIAddVersionKey /LANG=1033 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1033 "CompanyName" "The Pelmark! developers"
VIAddVersionKey /LANG=1033 "LegalCopyright" "The Pelmark! developers"

!define MUI_FINISHPAGE_RUN "$INSTDIR\pelmark.exe"
!define MUI_FINISHPAGE_RUN_TEXT "Run Pelmark!"
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "English"

Function .onInit
  SetShellVarContext current
FunctionEnd

Function un.onInit
  SetShellVarContext current
FunctionEnd

Section "Pelmark!"
  SetOutPath "$INSTDIR"
  File /r "${STAGE}\*.*"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\Pelmark!.lnk" "$INSTDIR\pelmark.exe" "" "$INSTDIR\pelmark.exe" 0

  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Pelmark!"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\pelmark.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "The Pelmark! developers"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  ; What the installed files take, in KiB, for Windows' list of installed programs.
  ${GetSize} "$INSTDIR" "/S=0K" $0 $1 $2
  IntFmt $0 "0x%08X" $0
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" $0

  WriteRegStr HKCU "Software\Classes\${REPLAY_CLASS}" "" "Pelmark! replay"
  WriteRegStr HKCU "Software\Classes\${REPLAY_CLASS}\DefaultIcon" "" "$INSTDIR\pelmark.exe,0"
  WriteRegStr HKCU "Software\Classes\${REPLAY_CLASS}\shell\open\command" "" '"$INSTDIR\pelmark.exe" --replay "%1"'
  WriteRegStr HKCU "Software\Classes\.replay\OpenWithProgids" "${REPLAY_CLASS}" ""
  ReadRegStr $0 HKCU "Software\Classes\.replay" ""
  StrCmp $0 "" 0 +2
    WriteRegStr HKCU "Software\Classes\.replay" "" "${REPLAY_CLASS}"
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'  ; SHCNE_ASSOCCHANGED
SectionEnd

Section "Uninstall"
  ; What the installer put there, by name: a folder the player chose may hold files of their own.
  Delete "$SMPROGRAMS\Pelmark!.lnk"
  Delete "$INSTDIR\pelmark.exe"
  Delete "$INSTDIR\pelmark-headless.exe"
  Delete "$INSTDIR\README.txt"
  RMDir /r "$INSTDIR\pic"
  RMDir /r "$INSTDIR\sound"
  RMDir /r "$INSTDIR\fonts"
  RMDir /r "$INSTDIR\licenses"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  DeleteRegKey HKCU "Software\Classes\${REPLAY_CLASS}"
  DeleteRegValue HKCU "Software\Classes\.replay\OpenWithProgids" "${REPLAY_CLASS}"
  ReadRegStr $0 HKCU "Software\Classes\.replay" ""
  StrCmp $0 "${REPLAY_CLASS}" 0 +2
    DeleteRegValue HKCU "Software\Classes\.replay" ""
  DeleteRegKey /ifempty HKCU "Software\Classes\.replay\OpenWithProgids"
  DeleteRegKey /ifempty HKCU "Software\Classes\.replay"
  System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'
SectionEnd
