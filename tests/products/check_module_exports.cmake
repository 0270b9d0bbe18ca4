# Checks that a shared object exports exactly the module's nine entry points
# and nothing else (no resources, no DllMain, no runtime symbols):
#
#   cmake -DNM=<nm> -DMODULE=<libthreshold.so> -P check_module_exports.cmake
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND ${NM} -D --defined-only ${MODULE} OUTPUT_VARIABLE dump RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${NM} cannot read ${MODULE}")
endif()
set(expected DlgProc DllRegisterServer FXApplyEffect FXBeginEffect FXBeginParms FXEndEffect FXEndParms FXGetParms FXQuery)
string(REPLACE "\n" ";" lines "${dump}")
set(found "")
foreach(line IN LISTS lines)
  if(line MATCHES "^[0-9a-fA-F]+ [A-Za-z] (.+)$")
    list(APPEND found "${CMAKE_MATCH_1}")
  endif()
endforeach()
list(SORT found)
if(NOT found STREQUAL expected)
  message(FATAL_ERROR "${MODULE} exports:\n  ${found}\nexpected exactly:\n  ${expected}")
endif()
