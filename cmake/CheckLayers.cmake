# The dependency rules of the source folders: a file may include headers of
# its own layer and of the layers it names below, nothing else; the rules use
# no Qt; the pages use their model, not the program's link. Run as
#   cmake -DROOT=<source folder> -P CheckLayers.cmake
# Fails with the list of wrong-way includes. The libraries of the layers
# link only downward as well; this catches a header-only include too.

cmake_minimum_required(VERSION 3.25)

# Folder -> layer; the longest matching folder decides.
set(folders
  device/ device
  sim/ sim
  lights/rules/ rules    editor/rules/ rules
  shell/widgets/ widgets    editor/widgets/ widgets    lights/widgets/ widgets
  lights/color/ color
  editor/ editor
  lights/rpm/ rpm
  lights/names/ names
  shell/motec/ motec
  shell/profile/ profile
  shell/ shell
  shell/programs/ programs
  assets/ assets)

# Layer -> what it may include besides itself.
set(may_device "")
set(may_sim device)
set(may_rules device)
set(may_profile device rules)
set(may_widgets device rules)
set(may_color device rules widgets)
set(may_editor device rules widgets color)
set(may_rpm device rules widgets color)
set(may_names device rules widgets)
set(may_motec device rules widgets)
set(may_shell device rules widgets color editor rpm names motec profile)
set(may_programs device sim rules widgets color editor rpm names motec shell profile)
set(may_assets rules)
# Layers without Qt.
set(qt_free device sim rules profile)
# Layers that reach the image and the link only through their model, never
# through the program's `flash` and `kelvane`.
set(through_context color editor rpm names motec)

function(layer_of path out)
  set(best "")
  set(best_len 0)
  set(list ${folders})
  while(list)
    list(POP_FRONT list folder layer)
    string(LENGTH "${folder}" len)
    string(FIND "${path}" "${folder}" at)
    if(at EQUAL 0 AND len GREATER best_len)
      set(best ${layer})
      set(best_len ${len})
    endif()
  endwhile()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

if(NOT ROOT)
  message(FATAL_ERROR "CheckLayers: pass -DROOT=<source folder>")
endif()
file(GLOB_RECURSE sources RELATIVE "${ROOT}"
  "${ROOT}/device/*.h" "${ROOT}/device/*.cpp" "${ROOT}/sim/*.h" "${ROOT}/sim/*.cpp"
  "${ROOT}/lights/*.h" "${ROOT}/lights/*.cpp" "${ROOT}/editor/*.h" "${ROOT}/editor/*.cpp"
  "${ROOT}/shell/*.h" "${ROOT}/shell/*.cpp" "${ROOT}/assets/*.h" "${ROOT}/assets/*.cpp")

set(wrong "")
foreach(source IN LISTS sources)
  layer_of("${source}" layer)
  if(NOT layer)
    continue()
  endif()
  set(allowed ${layer} ${may_${layer}})
  if(layer IN_LIST through_context)
    file(STRINGS "${ROOT}/${source}" globals REGEX "(^|[^A-Za-z0-9_.\"])(flash|kelvane)[.,;)]")
    foreach(line IN LISTS globals)
      string(STRIP "${line}" line)
      string(APPEND wrong "\n  ${source} (${layer}) names a global instead of its model: ${line}")
    endforeach()
  endif()
  file(STRINGS "${ROOT}/${source}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
  foreach(line IN LISTS includes)
    if(line MATCHES "#[ \t]*include[ \t]*\"([^\"]+/[^\"]+)\"")
      layer_of("${CMAKE_MATCH_1}" target)
      if(target AND NOT target IN_LIST allowed)
        string(APPEND wrong "\n  ${source} (${layer}) includes ${CMAKE_MATCH_1} (${target})")
      endif()
    elseif(line MATCHES "#[ \t]*include[ \t]*<(Q[A-Za-z]+)>" AND layer IN_LIST qt_free)
      string(APPEND wrong "\n  ${source} (${layer}, no Qt) includes <${CMAKE_MATCH_1}>")
    endif()
  endforeach()
endforeach()

if(wrong)
  message(FATAL_ERROR "Against the rules of the layers:${wrong}")
endif()
list(LENGTH sources count)
message(STATUS "Layers: ${count} files, every include downward, pages through their model")
