; The Windows installer: per machine into Program Files, the data folder beside the programs,
; a Start-menu entry, a start at login for every user and an uninstaller. The build passes:
;   VERSION, PUBLISHER, STAGE (the folder laid out as installed), OUTFILE, UNINSTALL_DATA (the
;   list of the data files it installs, for the uninstaller) and TRAY when the tray program is
;   part of the build.
Unicode true
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!define PRODUCT "qv217r-config"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"
!define RUN_KEY "Software\Microsoft\Windows\CurrentVersion\Run"

Name "QV217R Mouse Configuration ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
InstallDirRegKey HKLM "${UNINSTALL_KEY}" "InstallLocation"
VIProductVersion "${VERSION}.0"
VIAddVersionKey "ProductName" "QV217R Mouse Configuration"
VIAddVersionKey "CompanyName" "${PUBLISHER}"
VIAddVersionKey "FileVersion" "${VERSION}"
VIAddVersionKey "ProductVersion" "${VERSION}"
VIAddVersionKey "FileDescription" "QV217R Mouse Configuration installer"
VIAddVersionKey "LegalCopyright" "${PUBLISHER}"

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Function .onInit
  SetShellVarContext all
  SetRegView 64
FunctionEnd

; A running tray program holds its files open and would write its settings after they were
; replaced: it is ended first, as its own Destroy does (which waits for it to go).
!macro CloseRunningProgram
  IfFileExists "$INSTDIR\qv217r-config.exe" 0 +2
    ExecWait '"$INSTDIR\qv217r-config.exe" Destroy'
!macroend

Function un.onInit
  SetShellVarContext all
  SetRegView 64
FunctionEnd

Section "Install"
  !insertmacro CloseRunningProgram
  SetOutPath "$INSTDIR"
  File "${STAGE}\qv217r-ctl.exe"
  File "${STAGE}\config-set.ini"
  File "${STAGE}\Icon.ico"
  File "${STAGE}\IconUnplug.ico"
  File /r "${STAGE}\skins"
  File /r "${STAGE}\lang"
!ifdef TRAY
  File "${STAGE}\qv217r-config.exe"
  CreateShortcut "$SMPROGRAMS\QV217R Mouse Configuration.lnk" "$INSTDIR\qv217r-config.exe" "" "$INSTDIR\Icon.ico"
  ; Every user's login starts it in the tray; Windows' list of startup programs lets each user
  ; switch it off.
  WriteRegStr HKLM "${RUN_KEY}" "${PRODUCT}" '"$INSTDIR\qv217r-config.exe" Hide'
!endif

  WriteUninstaller "$INSTDIR\uninstall.exe"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "QV217R Mouse Configuration"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\Icon.ico"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

; Removes what the installer put there and nothing else: the users' settings folders (in each
; user's application data) stay, and so does anything a user added to the program folder.
Section "Uninstall"
!ifdef TRAY
  !insertmacro CloseRunningProgram
  DeleteRegValue HKLM "${RUN_KEY}" "${PRODUCT}"
  Delete "$SMPROGRAMS\QV217R Mouse Configuration.lnk"
  Delete "$INSTDIR\qv217r-config.exe"
!endif
  Delete "$INSTDIR\qv217r-ctl.exe"
  Delete "$INSTDIR\config-set.ini"
  Delete "$INSTDIR\Icon.ico"
  Delete "$INSTDIR\IconUnplug.ico"
  !include "${UNINSTALL_DATA}"
  Delete "$INSTDIR\uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
SectionEnd
