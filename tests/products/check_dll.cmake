# Checks a Windows DLL of ours with the cross toolchain's objdump:
#
#   cmake -DOBJDUMP=<objdump> -DDLL=<file> -DPRODUCT=threshold|kelfrm40 -P check_dll.cmake
#
# Both DLLs must depend only on system DLLs (their C and C++ runtimes are
# linked in). threshold.dll must also export exactly the nine entry points,
# undecorated, import from KELFRM40.dll only the frame library's five names,
# and carry dialog 101, the string blocks of strings 102, 9998, 9999, 30001
# and 30002, and cursor 30000. Fails with a message naming what is wrong.
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND ${OBJDUMP} -p ${DLL} OUTPUT_VARIABLE dump RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${OBJDUMP} cannot read ${DLL}")
endif()
string(REPLACE ";" "," dump "${dump}")
string(REPLACE "\n" ";" lines "${dump}")

set(system_dlls KERNEL32.DLL USER32.DLL GDI32.DLL ADVAPI32.DLL COMCTL32.DLL MSVCRT.DLL)
set(frame_imports
  _ZN6CFrame9BuildLineEiimPi                                  # CFrame::BuildLine(int, int, unsigned long, int*)
  _Z16FrameSetTypeInfoP11FRMTYPEINFO11FRMDATATYPEP12_frmcolormap
  _ZN11FRMTYPEINFOC1ERS_                                      # FRMTYPEINFO(FRMTYPEINFO&)
  _ZN11FRMTYPEINFOC2ERS_
  _Z17FrameCopyColorMapP12_frmcolormapS0_
  _Z8HSLtoRGBhhhP4_rgb)
set(exports FXQuery FXBeginEffect FXApplyEffect FXEndEffect FXBeginParms FXGetParms FXEndParms DlgProc DllRegisterServer)

# Walk the dump once: imported DLLs with their names, exported names, and
# the resource directory's type and name levels.
set(errors "")
set(dlls "")
set(kelfrm_imports "")
set(exported "")
set(resources "")
set(section "")
set(current_dll "")
set(current_type "")
foreach(line IN LISTS lines)
  if(line MATCHES "^[ \t]*DLL Name: (.+)$")
    set(current_dll "${CMAKE_MATCH_1}")
    string(TOUPPER "${current_dll}" current_dll)
    list(APPEND dlls "${current_dll}")
    set(section imports)
  elseif(section STREQUAL "imports" AND line MATCHES "^\t[0-9a-f]+\t +[0-9]+  (.+)$")
    if(current_dll STREQUAL "KELFRM40.DLL")
      list(APPEND kelfrm_imports "${CMAKE_MATCH_1}")
    endif()
  elseif(line MATCHES "^\\[Ordinal/Name Pointer\\] Table")
    set(section exports)
  elseif(section STREQUAL "exports" AND line MATCHES "^\t\\[ *[0-9]+\\] (.+)$")
    list(APPEND exported "${CMAKE_MATCH_1}")
  elseif(line MATCHES "Resource Directory section")
    set(section resources)
  elseif(section STREQUAL "resources" AND line MATCHES "^[0-9a-f]+(   )Entry: ID: 0x([0-9a-f]+)")
    math(EXPR current_type "0x${CMAKE_MATCH_2}")
  elseif(section STREQUAL "resources" AND line MATCHES "^[0-9a-f]+(     )Entry: ID: 0x([0-9a-f]+)")
    math(EXPR name "0x${CMAKE_MATCH_2}")
    list(APPEND resources "${current_type}:${name}")
  elseif(line STREQUAL "")
    if(section STREQUAL "exports")
      set(section "")
    endif()
  endif()
endforeach()

if(NOT dlls)
  list(APPEND errors "no imported DLLs found: the dump's format is not understood")
endif()
set(allowed_dlls ${system_dlls})
if(PRODUCT STREQUAL "threshold")
  list(APPEND allowed_dlls KELFRM40.DLL)
endif()
foreach(dll IN LISTS dlls)
  if(NOT dll IN_LIST allowed_dlls)
    list(APPEND errors "depends on ${dll}")
  endif()
endforeach()

if(PRODUCT STREQUAL "threshold")
  foreach(name IN LISTS exported)
    if(NOT name IN_LIST exports)
      list(APPEND errors "exports ${name}")
    endif()
  endforeach()
  foreach(name IN LISTS exports)
    if(NOT name IN_LIST exported)
      list(APPEND errors "does not export ${name}")
    endif()
  endforeach()
  foreach(name IN LISTS kelfrm_imports)
    if(NOT name IN_LIST frame_imports)
      list(APPEND errors "imports ${name} from KELFRM40.dll")
    endif()
  endforeach()
  # type:name; strings are stored in blocks of sixteen (id / 16 + 1).
  foreach(wanted 5:101 6:7 6:625 6:1876 12:30000 1:1 16:1)
    if(NOT wanted IN_LIST resources)
      list(APPEND errors "lacks resource ${wanted} (type:name)")
    endif()
  endforeach()
endif()

if(errors)
  list(JOIN errors "\n  " text)
  message(FATAL_ERROR "${DLL}:\n  ${text}")
endif()
list(LENGTH exported count)
message(STATUS "${DLL}: imports ${dlls}; ${count} exports")
