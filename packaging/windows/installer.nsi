; Tarnwick's installer (NSIS): a per-user installation, no administrator rights,
; into %LOCALAPPDATA%\Programs\Tarnwick, with a Start-menu entry and an uninstaller.
; Built by scripts/build-windows.sh with VERSION, STAGE (the unpacked package
; folder) and OUTFILE defined. Silent: setup.exe /S [/D=FOLDER], uninstall.exe /S.
; A 64-bit installer for the 64-bit program (it also runs where no 32-bit Windows layer is).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
Name "Tarnwick ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Tarnwick"
InstallDirRegKey HKCU "Software\Tarnwick" "InstallDir"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Tarnwick"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Section "Tarnwick"
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  File "${STAGE}\tarnwick.exe"
  File "${STAGE}\tarnwick-cli.exe"
  File "${STAGE}\libtbb12.dll"
  File "${STAGE}\Tarnwick_loc.ini"
  File "${STAGE}\README.txt"
  SetOutPath "$INSTDIR\licenses"
  File "${STAGE}\licenses\*.*"
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  CreateShortcut "$SMPROGRAMS\Tarnwick.lnk" "$INSTDIR\tarnwick.exe"
  WriteRegStr HKCU "Software\Tarnwick" "InstallDir" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Tarnwick ${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\tarnwick.exe"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Removes only the files that the installer put there: the user's settings in
; %APPDATA%\Tarnwick, and anything else in the folder, stay.
Section "Uninstall"
  SetShellVarContext current
  Delete "$SMPROGRAMS\Tarnwick.lnk"
  Delete "$INSTDIR\tarnwick.exe"
  Delete "$INSTDIR\tarnwick-cli.exe"
  Delete "$INSTDIR\libtbb12.dll"
  Delete "$INSTDIR\Tarnwick_loc.ini"
  Delete "$INSTDIR\README.txt"
  Delete "$INSTDIR\licenses\*.*"
  RMDir "$INSTDIR\licenses"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
  DeleteRegValue HKCU "Software\Tarnwick" "InstallDir"
  DeleteRegKey /ifempty HKCU "Software\Tarnwick"
SectionEnd
