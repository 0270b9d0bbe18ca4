# Checks that products carry nothing of the layer's test kit: no symbol of
# win32::testkit, defined or wanted, in their symbol tables (the full one
# and the dynamic one), and no test kit library among the libraries they
# need:
#
#   cmake -DNM=<nm> -DREADELF=<readelf> "-DPRODUCTS=<file>;<file>..." -P check_no_testkit.cmake
cmake_minimum_required(VERSION 3.25)

set(problems "")
foreach(product IN LISTS PRODUCTS)
  foreach(table "" "-D")
    execute_process(COMMAND ${NM} -C ${table} ${product} OUTPUT_VARIABLE dump ERROR_VARIABLE ignored
                    RESULT_VARIABLE failed)
    if(failed AND table STREQUAL "-D")
      message(FATAL_ERROR "${NM} cannot read ${product}")
    endif()
    string(REPLACE "\n" ";" lines "${dump}")
    foreach(line IN LISTS lines)
      if(line MATCHES "win32::testkit")
        list(APPEND problems "${product}: ${line}")
      endif()
    endforeach()
  endforeach()
  execute_process(COMMAND ${READELF} -d ${product} OUTPUT_VARIABLE dynamic RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${READELF} cannot read ${product}")
  endif()
  if(dynamic MATCHES "NEEDED[^\n]*testkit[^\n]*")
    list(APPEND problems "${product}: ${CMAKE_MATCH_0}")
  endif()
endforeach()
list(REMOVE_DUPLICATES problems)
if(problems)
  list(JOIN problems "\n  " shown)
  message(FATAL_ERROR "the test kit is in a product:\n  ${shown}")
endif()
list(LENGTH PRODUCTS count)
message(STATUS "no test kit in ${count} products")
