# Fails when a file of one source folder includes a header of a folder it may not see.
#   cmake -DROOT=src -DFOLDER=platform/physics -DALLOWED="platform/objects;..." -DSTAMP=file
#         -P check_includes.cmake
# A folder sees itself and the folders in ALLOWED; includes in <...> (outside libraries) are not
# checked here (each library's link line decides those). Run at build time by blockyard_library,
# so a wrong-way include stops the build of the folder that has it.
# A script run with -P starts with no policies set: IN_LIST needs the project's.
cmake_minimum_required(VERSION 3.22)
string(REPLACE "|" ";" ALLOWED "${ALLOWED}")
file(GLOB_RECURSE files "${ROOT}/${FOLDER}/*.h" "${ROOT}/${FOLDER}/*.cpp")
set(bad "")
foreach(file IN LISTS files)
  # Subfolders with libraries of their own (platform/system/web/include) hold no includes of ours.
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]+\"")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]+\"([^\"]+)\".*" "\\1" path "${line}")
    # The folder a header belongs to: "platform/x" for the engine's, else the first part.
    if(path MATCHES "^platform/([^/]+)/")
      set(folder "platform/${CMAKE_MATCH_1}")
    elseif(path MATCHES "^([^/]+)/")
      set(folder "${CMAKE_MATCH_1}")
    else()
      continue()  # beside the file itself (Box2D's settings, a web header)
    endif()
    if(folder STREQUAL FOLDER OR folder IN_LIST ALLOWED)
      continue()
    endif()
    file(RELATIVE_PATH rel "${ROOT}" "${file}")
    string(APPEND bad "\n  ${rel} includes \"${path}\"")
  endforeach()
endforeach()
if(bad)
  string(REPLACE ";" ", " seen "${ALLOWED}")
  if(NOT seen)
    set(seen "none")
  endif()
  message(FATAL_ERROR "src/${FOLDER} may include only its own headers and those of: ${seen}${bad}")
endif()
file(WRITE "${STAMP}" "")
