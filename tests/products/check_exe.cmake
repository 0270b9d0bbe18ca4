# Checks fxhost.exe with the cross toolchain's objdump:
#
#   cmake -DOBJDUMP=<objdump> -DEXE=<file> -P check_exe.cmake
#
# The tool depends only on system DLLs and the frame library (the module is
# loaded with LoadLibraryA, never imported), and its preview window takes
# what a host of the module needs from the system: the common controls set
# up before the panel opens, its own windows and message loop, and the
# picture painted with StretchDIBits. Fails with a message naming what is wrong.
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND ${OBJDUMP} -p ${EXE} OUTPUT_VARIABLE dump RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${OBJDUMP} cannot read ${EXE}")
endif()
string(REPLACE ";" "," dump "${dump}")
string(REPLACE "\n" ";" lines "${dump}")

set(allowed_dlls KERNEL32.DLL USER32.DLL GDI32.DLL ADVAPI32.DLL COMCTL32.DLL MSVCRT.DLL KELFRM40.DLL)
set(needed
  COMCTL32.DLL:InitCommonControlsEx
  GDI32.DLL:StretchDIBits
  USER32.DLL:CreateWindowExA USER32.DLL:GetMessageA USER32.DLL:DispatchMessageA USER32.DLL:IsDialogMessageA
  KERNEL32.DLL:LoadLibraryA)

set(errors "")
set(dlls "")
set(imports "")
set(current_dll "")
foreach(line IN LISTS lines)
  if(line MATCHES "^[ \t]*DLL Name: (.+)$")
    string(TOUPPER "${CMAKE_MATCH_1}" current_dll)
    list(APPEND dlls "${current_dll}")
  elseif(current_dll AND line MATCHES "^\t[0-9a-f]+\t +[0-9]+  (.+)$")
    list(APPEND imports "${current_dll}:${CMAKE_MATCH_1}")
  elseif(line MATCHES "^The Export Tables|^PE File Base Relocations")
    set(current_dll "")
  endif()
endforeach()

if(NOT dlls)
  list(APPEND errors "no imported DLLs found: the dump's format is not understood")
endif()
foreach(dll IN LISTS dlls)
  if(NOT dll IN_LIST allowed_dlls)
    list(APPEND errors "depends on ${dll}")
  endif()
endforeach()
foreach(name IN LISTS needed)
  if(NOT name IN_LIST imports)
    list(APPEND errors "does not import ${name}")
  endif()
endforeach()

if(errors)
  list(JOIN errors "\n  " text)
  message(FATAL_ERROR "${EXE}:\n  ${text}")
endif()
message(STATUS "${EXE}: imports ${dlls}")
