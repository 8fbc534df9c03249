; Orvella's installer for Windows: for the one user who runs it, into
; %LOCALAPPDATA%\Programs\Orvella, with no administrator; Start-menu
; entries and an entry in the user's list of programs. The uninstaller removes
; exactly the files the installer wrote, then the folders if they are empty.
; tools/windows/package.sh makes the staged folder and the file lists:
;   makensis -DVERSION=1.0.0 -DFILES=DIR -DICON=FILE -DOUTFILE=FILE -DSIZE_KB=N
;            -DPUBLISHER=TEXT -DURL=ADDRESS -DLICENSE=FILE orvella.nsi
; The programs are 64-bit, and so is the installer (wine64 runs it without a 32-bit wine).
; Besides /S and /D=FOLDER, a silent install takes /DESKTOP (a desktop
; shortcut) and /ADDTOPATH (the folder on the user's PATH).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel user
ManifestDPIAware true

!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\Orvella"
; Held by a running orvella.exe for as long as it runs.
!define RUNNING_MUTEX "Local\Orvella.Window"
!define CONSOLE_LINK "Orvella — командная строка.lnk"

Name "Orvella"
OutFile "${OUTFILE}"
InstallDir "$LOCALAPPDATA\Programs\Orvella"
InstallDirRegKey HKCU "${UNINSTALL_KEY}" "InstallLocation"

VIProductVersion "${VERSION}.0"
VIAddVersionKey /LANG=1049 "ProductName" "Orvella"
VIAddVersionKey /LANG=1049 "CompanyName" "${PUBLISHER}"
VIAddVersionKey /LANG=1049 "ProductVersion" "${VERSION}"
VIAddVersionKey /LANG=1049 "FileVersion" "${VERSION}"
VIAddVersionKey /LANG=1049 "FileDescription" "Установка Orvella"
VIAddVersionKey /LANG=1049 "LegalCopyright" ""

!include "MUI2.nsh"
!include "LogicLib.nsh"
!include "FileFunc.nsh"
!include "WordFunc.nsh"
!include "WinMessages.nsh"

!define MUI_ICON "${ICON}"
!define MUI_UNICON "${ICON}"
!define MUI_ABORTWARNING
!define MUI_UNABORTWARNING
!define MUI_LICENSEPAGE_TEXT_BOTTOM "Orvella распространяется по лицензии MIT. Лицензии сторонних библиотек, которые входят в программу (Qt, libcurl, libunistring, TagLib, библиотеки GCC и mingw-w64), и где взять их исходный код — в файле THIRD-PARTY-NOTICES.txt в папке программы."
!define MUI_LICENSEPAGE_BUTTON "Далее >"
!define MUI_COMPONENTSPAGE_NODESC
!define MUI_FINISHPAGE_RUN "$INSTDIR\orvella.exe"
!insertmacro MUI_PAGE_LICENSE "${LICENSE}"
!insertmacro MUI_PAGE_COMPONENTS
!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_PAGE_FINISH
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "Russian"

; Asks the user to close a running Orvella; silently, or when the user gives
; up, the run ends with status 2 before any file is touched.
!macro WaitForClosedOrvella un
Function ${un}WaitForClosedOrvella
  ${Do}
    System::Call 'kernel32::OpenMutexW(i 0x00100000, i 0, w "${RUNNING_MUTEX}") p .r0'
    ${If} $0 == 0
      ${Break}
    ${EndIf}
    System::Call 'kernel32::CloseHandle(p r0)'
    MessageBox MB_RETRYCANCEL|MB_ICONEXCLAMATION "Orvella запущена. Закройте её окно и нажмите «Повтор»." /SD IDCANCEL IDRETRY +3
      SetErrorLevel 2
      Quit
  ${Loop}
FunctionEnd
!macroend
!insertmacro WaitForClosedOrvella ""
!insertmacro WaitForClosedOrvella "un."

Var MadeProgramsFolder


Section "Orvella" SecMain
  SectionIn RO
  SetShellVarContext current
  Call WaitForClosedOrvella
  ; The folder of per-user programs is left as found: made here, it goes
  ; with the uninstall if nothing else has come into it. An upgrade keeps
  ; what the first install found.
  StrCpy $MadeProgramsFolder 0
  ReadRegDWORD $0 HKCU "${UNINSTALL_KEY}" "MadeProgramsFolder"
  ${If} $0 == 1
    StrCpy $MadeProgramsFolder 1
  ${EndIf}
  ${IfNot} ${FileExists} "$LOCALAPPDATA\Programs\*.*"
    StrCpy $MadeProgramsFolder 1
  ${EndIf}
  ; An older version in this folder goes first, by its own uninstaller run
  ; in place (_?=), so that none of its files the new one lacks stays.
  ${If} ${FileExists} "$INSTDIR\uninstall.exe"
    ExecWait '"$INSTDIR\uninstall.exe" /S /KEEPPARENT _?=$INSTDIR' $0
    ${If} $0 != 0
      MessageBox MB_OK|MB_ICONSTOP "Не удалось удалить прежнюю версию Orvella из $INSTDIR (код $0)." /SD IDOK
      SetErrorLevel 2
      Quit
    ${EndIf}
    Delete "$INSTDIR\uninstall.exe"
  ${EndIf}

  !include "${FILES}\install.nsh"
  WriteUninstaller "$INSTDIR\uninstall.exe"
  ; A shortcut starts in the output folder of the moment.
  SetOutPath "$INSTDIR"
  CreateShortcut "$SMPROGRAMS\Orvella.lnk" "$INSTDIR\orvella.exe"
  CreateShortcut "$SMPROGRAMS\${CONSOLE_LINK}" "$SYSDIR\cmd.exe" "" "$INSTDIR\orvella-cli.exe" 0

  ${GetTime} "" "L" $0 $1 $2 $3 $4 $5 $6
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayName" "Orvella"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "Publisher" "${PUBLISHER}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "URLInfoAbout" "${URL}"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "DisplayIcon" "$INSTDIR\orvella.exe,0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "InstallDate" "$2$1$0"
  WriteRegStr HKCU "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
  WriteRegStr HKCU "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "NoRepair" 1
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "EstimatedSize" ${SIZE_KB}
  ${If} $MadeProgramsFolder == 1
    WriteRegDWORD HKCU "${UNINSTALL_KEY}" "MadeProgramsFolder" 1
  ${EndIf}
SectionEnd

Section /o "Ярлык на рабочем столе" SecDesktop
  SetShellVarContext current
  SetOutPath "$INSTDIR"
  CreateShortcut "$DESKTOP\Orvella.lnk" "$INSTDIR\orvella.exe"
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "DesktopShortcut" 1
SectionEnd

Section /o "Добавить папку программы в PATH (для orvella-cli)" SecPath
  ReadRegStr $0 HKCU "Environment" "Path"
  ${WordAdd} "$0" ";" "+$INSTDIR" $0
  WriteRegExpandStr HKCU "Environment" "Path" "$0"
  WriteRegDWORD HKCU "${UNINSTALL_KEY}" "AddedToPath" 1
  SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=2000
SectionEnd

Function .onInit
  SetShellVarContext current
  ; An upgrade keeps the choices of the version it replaces.
  ReadRegDWORD $0 HKCU "${UNINSTALL_KEY}" "DesktopShortcut"
  ${If} $0 == 1
    SectionSetFlags ${SecDesktop} ${SF_SELECTED}
  ${EndIf}
  ReadRegDWORD $0 HKCU "${UNINSTALL_KEY}" "AddedToPath"
  ${If} $0 == 1
    SectionSetFlags ${SecPath} ${SF_SELECTED}
  ${EndIf}
  ${GetParameters} $R0
  ClearErrors
  ${GetOptions} $R0 "/DESKTOP" $R1
  ${IfNot} ${Errors}
    SectionSetFlags ${SecDesktop} ${SF_SELECTED}
  ${EndIf}
  ClearErrors
  ${GetOptions} $R0 "/ADDTOPATH" $R1
  ${IfNot} ${Errors}
    SectionSetFlags ${SecPath} ${SF_SELECTED}
  ${EndIf}
FunctionEnd

Function un.onInit
  SetShellVarContext current
FunctionEnd

Section "Uninstall"
  SetShellVarContext current
  Call un.WaitForClosedOrvella
  Delete "$SMPROGRAMS\Orvella.lnk"
  Delete "$SMPROGRAMS\${CONSOLE_LINK}"
  ReadRegDWORD $0 HKCU "${UNINSTALL_KEY}" "DesktopShortcut"
  ${If} $0 == 1
    Delete "$DESKTOP\Orvella.lnk"
  ${EndIf}
  ReadRegDWORD $0 HKCU "${UNINSTALL_KEY}" "AddedToPath"
  ${If} $0 == 1
    ReadRegStr $1 HKCU "Environment" "Path"
    ${un.WordAdd} "$1" ";" "-$INSTDIR" $1
    ${If} $1 == ""
      DeleteRegValue HKCU "Environment" "Path"
    ${Else}
      WriteRegExpandStr HKCU "Environment" "Path" "$1"
    ${EndIf}
    SendMessage ${HWND_BROADCAST} ${WM_SETTINGCHANGE} 0 "STR:Environment" /TIMEOUT=2000
  ${EndIf}
  !include "${FILES}\uninstall.nsh"
  Delete "$INSTDIR\uninstall.exe"
  ; Only if empty: a file of the user's in the folder stays, and the folder with it.
  RMDir "$INSTDIR"
  ; An upgrade asks to keep the parent: the new version goes into it at once.
  ${un.GetParameters} $R0
  ClearErrors
  ${un.GetOptions} $R0 "/KEEPPARENT" $R1
  ${If} ${Errors}
    ReadRegDWORD $0 HKCU "${UNINSTALL_KEY}" "MadeProgramsFolder"
    ${If} $0 == 1
      RMDir "$LOCALAPPDATA\Programs"
    ${EndIf}
  ${EndIf}
  DeleteRegKey HKCU "${UNINSTALL_KEY}"
SectionEnd
