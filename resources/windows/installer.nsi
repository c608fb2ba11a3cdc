; The Windows installer, made by scripts/windows.sh with NSIS:
;   makensis -DVERSION=4.2 -DSTAGE=<installed tree> -DFILES=<list> -DOUTFILE=<setup.exe> installer.nsi
; STAGE holds the program as "cmake --install" lays it out, with Qt's and the compiler's
; libraries beside it; FILES names the NSIS lists of what to put in and take away again
; (FILES.install.nsh, FILES.uninstall.nsh), written by the script from STAGE.
;
; The program goes into Program Files with a Start-menu entry and opens .xxk files. The
; uninstaller takes away exactly what was installed: the libraries and settings a user made
; stay (in %APPDATA%\juanxia, or in the program's folder where that could be written).
Target amd64-unicode
SetCompressor /SOLID lzma
RequestExecutionLevel admin

!include "MUI2.nsh"
!include "x64.nsh"

!define APPNAME "juanxia"
!define DISPLAYNAME "卷匣"
!define PROGID "juanxia.library"
!define UNINSTKEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\juanxia"

Name "${DISPLAYNAME} ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${APPNAME}"
InstallDirRegKey HKLM "${UNINSTKEY}" "InstallLocation"

!insertmacro MUI_PAGE_DIRECTORY
!insertmacro MUI_PAGE_INSTFILES
!insertmacro MUI_UNPAGE_CONFIRM
!insertmacro MUI_UNPAGE_INSTFILES
!insertmacro MUI_LANGUAGE "SimpChinese"
!insertmacro MUI_LANGUAGE "English"

Function .onInit
    ${IfNot} ${RunningX64}
        MessageBox MB_ICONSTOP "卷匣需要 64 位的 Windows。" /SD IDOK
        Abort
    ${EndIf}
    SetRegView 64
FunctionEnd

Function un.onInit
    SetRegView 64
FunctionEnd

Section "Install"
    SetShellVarContext all
    !include "${FILES}.install.nsh"
    WriteUninstaller "$INSTDIR\uninstall.exe"

    CreateShortCut "$SMPROGRAMS\${DISPLAYNAME}.lnk" "$INSTDIR\juanxia.exe"

    ; Library files open in the program.
    WriteRegStr HKCR ".xxk" "" "${PROGID}"
    WriteRegStr HKCR "${PROGID}" "" "卷匣信息库"
    WriteRegStr HKCR "${PROGID}\DefaultIcon" "" "$INSTDIR\juanxia.exe,0"
    WriteRegStr HKCR "${PROGID}\shell\open\command" "" '"$INSTDIR\juanxia.exe" "%1"'
    System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'

    WriteRegStr HKLM "${UNINSTKEY}" "DisplayName" "${DISPLAYNAME}"
    WriteRegStr HKLM "${UNINSTKEY}" "DisplayVersion" "${VERSION}"
    WriteRegStr HKLM "${UNINSTKEY}" "Publisher" "Juanxia developers"
    WriteRegStr HKLM "${UNINSTKEY}" "InstallLocation" "$INSTDIR"
    WriteRegStr HKLM "${UNINSTKEY}" "DisplayIcon" "$INSTDIR\juanxia.exe"
    WriteRegStr HKLM "${UNINSTKEY}" "UninstallString" '"$INSTDIR\uninstall.exe"'
    WriteRegStr HKLM "${UNINSTKEY}" "QuietUninstallString" '"$INSTDIR\uninstall.exe" /S'
    WriteRegDWORD HKLM "${UNINSTKEY}" "NoModify" 1
    WriteRegDWORD HKLM "${UNINSTKEY}" "NoRepair" 1
SectionEnd

Section "Uninstall"
    SetShellVarContext all
    !include "${FILES}.uninstall.nsh"
    Delete "$INSTDIR\uninstall.exe"
    ; Only empty folders go: whatever a user kept in the program's folder stays.
    RMDir "$INSTDIR"

    Delete "$SMPROGRAMS\${DISPLAYNAME}.lnk"

    ReadRegStr $0 HKCR ".xxk" ""
    StrCmp $0 "${PROGID}" 0 +2
        DeleteRegKey HKCR ".xxk"
    DeleteRegKey HKCR "${PROGID}"
    System::Call 'shell32::SHChangeNotify(i 0x08000000, i 0, p 0, p 0)'

    DeleteRegKey HKLM "${UNINSTKEY}"
SectionEnd
