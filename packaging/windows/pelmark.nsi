; The installer beside the zip: Pelmark! for the current user, without administrator rights, under
; %LOCALAPPDATA%\Programs\Pelmark, with a Start-menu shortcut and an entry in Windows' list of
; installed programs. The uninstaller takes the program away and leaves the player's own files (the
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

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Pelmark"

Name "Pelmark! ${VERSION}"
OutFile "${OUTFILE}"
Icon "${ICON}"
UninstallIcon "${ICON}"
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

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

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
SectionEnd
