; Windows installer of the station module: per machine, into Program Files.
; Built by scripts/windows-installer.sh, which passes:
;   DEPLOY   the folder gathered by scripts/windows-build.sh (the DLL, pcr_host.exe, Qt and the
;            other DLLs, Qt's plug-ins, the sample settings)
;   FILES    an include file listing that folder's files (Install and Uninstall macros), so the
;            uninstaller removes exactly what was installed and nothing else in the folder
;   VERSION  the module's version
;   OUTFILE  the installer to write
; Silent: setup.exe /S [/D=C:\path]; uninstall: Uninstall.exe /S.
; A 64-bit installer for a 64-bit module (and Wine's 64-bit loader runs it).
Target amd64-unicode
ManifestDPIAware true
SetCompressor /SOLID lzma

!include "LogicLib.nsh"
!include "x64.nsh"
!include "${FILES}"

!define PRODUCT "PontoControleRastreabilidade"
!define UNINSTALL_KEY "Software\Microsoft\Windows\CurrentVersion\Uninstall\${PRODUCT}"

Name "Ponto de Controle de Rastreabilidade ${VERSION}"
OutFile "${OUTFILE}"
InstallDir "$PROGRAMFILES64\${PRODUCT}"
RequestExecutionLevel admin
ShowInstDetails show
ShowUnInstDetails show

Page directory
Page instfiles
UninstPage uninstConfirm
UninstPage instfiles

Function .onInit
  ${IfNot} ${RunningX64}
    MessageBox MB_ICONSTOP "Este módulo é de 64 bits: instale-o num Windows de 64 bits." /SD IDOK
    Abort
  ${EndIf}
  SetRegView 64
  ; $APPDATA is then ProgramData: the settings are the machine's, not one user's.
  SetShellVarContext all
FunctionEnd

Section "Install"
  SetOutPath "$INSTDIR"
  !insertmacro PcrInstallFiles
  ; The sample settings go to ProgramData once; a plant's edited file is never overwritten.
  CreateDirectory "$APPDATA\${PRODUCT}"
  SetOverwrite off
  SetOutPath "$APPDATA\${PRODUCT}"
  File "/oname=${PRODUCT}.ini" "${DEPLOY}\${PRODUCT}.ini"
  SetOverwrite on
  SetOutPath "$INSTDIR"
  WriteUninstaller "$INSTDIR\Uninstall.exe"
  ; Only what Add/Remove Programs needs.
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayName" "Ponto de Controle de Rastreabilidade"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "DisplayVersion" "${VERSION}"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "InstallLocation" "$INSTDIR"
  WriteRegStr HKLM "${UNINSTALL_KEY}" "UninstallString" '"$INSTDIR\Uninstall.exe"'
  WriteRegStr HKLM "${UNINSTALL_KEY}" "QuietUninstallString" '"$INSTDIR\Uninstall.exe" /S'
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoModify" 1
  WriteRegDWORD HKLM "${UNINSTALL_KEY}" "NoRepair" 1
SectionEnd

Function un.onInit
  SetRegView 64
  SetShellVarContext all
FunctionEnd

Section "Uninstall"
  !insertmacro PcrUninstallFiles
  Delete "$INSTDIR\Uninstall.exe"
  RMDir "$INSTDIR"
  DeleteRegKey HKLM "${UNINSTALL_KEY}"
  ; The settings in ProgramData and the logs in each user's LocalAppData are the plant's: kept.
SectionEnd
