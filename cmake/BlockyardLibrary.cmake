# blockyard_library(NAME FOLDER [DEPENDS NAME...] [LINKS TARGET...] [PRIVATE_LINKS TARGET...])
# One source folder (src/FOLDER/*.cpp) as the static library blockyard_NAME. DEPENDS names the
# libraries of ours it builds on: it links them, and its files may include their headers and the
# headers of what they build on, nothing else of ours; a wrong-way include stops the build
# (cmake/check_includes.cmake, run whenever one of the folder's files changes). LINKS are outside
# libraries its headers expose, PRIVATE_LINKS those only its own files see.
function(blockyard_library name folder)
  cmake_parse_arguments(L "" "" "DEPENDS;LINKS;PRIVATE_LINKS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.h)
  set(target blockyard_${name})
  add_library(${target} STATIC ${sources})
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_compile_options(${target} PRIVATE ${BLOCKYARD_WARNINGS})
  set(seen "")
  foreach(dep IN LISTS L_DEPENDS)
    get_property(dep_folder GLOBAL PROPERTY blockyard_folder_${dep})
    if(NOT dep_folder)
      message(FATAL_ERROR "blockyard_library(${name}): ${dep} is not defined before it")
    endif()
    get_property(dep_seen GLOBAL PROPERTY blockyard_seen_${dep})
    list(APPEND seen ${dep_folder} ${dep_seen})
    target_link_libraries(${target} PUBLIC blockyard_${dep})
  endforeach()
  list(REMOVE_DUPLICATES seen)
  set_property(GLOBAL PROPERTY blockyard_folder_${name} ${folder})
  set_property(GLOBAL PROPERTY blockyard_seen_${name} "${seen}")
  target_link_libraries(${target} PUBLIC ${L_LINKS} PRIVATE ${L_PRIVATE_LINKS})

  string(REPLACE ";" "|" allowed "${seen}")
  set(stamp ${CMAKE_CURRENT_BINARY_DIR}/include-checks/${name}.stamp)
  set(check ${PROJECT_SOURCE_DIR}/cmake/check_includes.cmake)
  add_custom_command(OUTPUT ${stamp}
    COMMAND ${CMAKE_COMMAND} -DROOT=${CMAKE_CURRENT_SOURCE_DIR} -DFOLDER=${folder}
      -DALLOWED=${allowed} -DSTAMP=${stamp} -P ${check}
    DEPENDS ${sources} ${headers} ${check}
    COMMENT "Checking the includes of src/${folder}" VERBATIM)
  add_custom_target(${target}_includes DEPENDS ${stamp})
  add_dependencies(${target} ${target}_includes)
endfunction()
