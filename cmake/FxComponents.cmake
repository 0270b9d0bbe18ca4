# Helpers that give each folder of the tree its own library target.
#
# fx_expose(TARGET FOLDER [SPELLED]): FOLDER's headers become reachable by
# TARGET and by every target that links it, and by no other, spelled from
# the top of the tree ("platform/win32/testkit/gdi_counts.h") or from
# SPELLED when given (module/support as "support/tokens.h"). Each target
# gets an include folder of its own in the build tree holding one link to
# FOLDER, so no target sees the whole source tree.
function(fx_expose target folder)
  set(spelled ${folder})
  if(ARGC GREATER 2)
    set(spelled ${ARGV2})
  endif()
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  get_filename_component(parent ${root}/${spelled} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  if(NOT IS_SYMLINK ${root}/${spelled})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${root}/${spelled} SYMBOLIC)
  endif()
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    target_include_directories(${target} INTERFACE ${root})
  else()
    target_include_directories(${target} PUBLIC ${root})
  endif()
endfunction()

# fx_module_library(NAME TYPE FOLDER SOURCES...): one folder of the effect
# module, module/FOLDER, whose headers are spelled "FOLDER/name.h". Plain
# functions over plain records: no exceptions, nothing exported but the
# entry points, the Win32 interface below it.
function(fx_module_library name type folder)
  add_library(${name} ${type} ${ARGN})
  fx_expose(${name} module/${folder} ${folder})
  if(type STREQUAL "INTERFACE")
    set(scope INTERFACE)
  else()
    set(scope PUBLIC)
    target_compile_options(${name} PRIVATE -fno-exceptions)
    set_target_properties(${name} PROPERTIES CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  endif()
  if(WIN32)
    target_compile_definitions(${name} ${scope} WIN32_LEAN_AND_MEAN)
  else()
    target_link_libraries(${name} ${scope} win32)
  endif()
endfunction()
