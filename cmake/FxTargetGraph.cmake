# fx_write_target_graph(FILE): writes every target of the tree, one a line,
# for scripts/check_layers.py to hold the links to layers.txt:
#
#   NAME <tab> TYPE <tab> FOLDER <tab> LINKED;TARGETS <tab> DEPENDED;ON
#
# FOLDER is where the target is made, from the top of the tree (absolute when
# outside it); the links are what it links and what it passes on to its
# users, as written, and the dependencies are those of add_dependencies.
function(fx_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    fx_targets_below(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

function(fx_write_target_graph file)
  fx_targets_below(${PROJECT_SOURCE_DIR} targets)
  set(text "")
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(dir ${target} SOURCE_DIR)
    file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${dir})
    if(folder MATCHES "^\\.\\.")
      set(folder ${dir})
    endif()
    set(links "")
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(value ${target} ${property})
      if(value)
        list(APPEND links ${value})
      endif()
    endforeach()
    list(REMOVE_DUPLICATES links)
    get_target_property(depends ${target} MANUALLY_ADDED_DEPENDENCIES)
    if(NOT depends)
      set(depends "")
    endif()
    string(APPEND text "${target}\t${type}\t${folder}\t${links}\t${depends}\n")
  endforeach()
  file(WRITE ${file} "${text}")
endfunction()
