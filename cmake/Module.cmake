# The layering table (tools/layers.txt), lowest module first: LIFESIM_LAYER_FOLDER_<target> is a module's
# folder, LIFESIM_LAYER_TARGET_<folder> its target, LIFESIM_LAYER_BELOW_<folder> every folder it may use
# (the ones it names and what those may).
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tools/layers.txt)
file(STRINGS ${CMAKE_SOURCE_DIR}/tools/layers.txt LIFESIM_LAYER_ROWS REGEX "^[^#]")
set(LIFESIM_LAYER_FOLDERS)
foreach(row ${LIFESIM_LAYER_ROWS})
  string(REGEX REPLACE "[ \t]+" ";" fields "${row}")
  list(POP_FRONT fields folder target)
  set(below)
  foreach(used ${fields})
    if(NOT DEFINED LIFESIM_LAYER_BELOW_${used})
      message(FATAL_ERROR "tools/layers.txt: ${folder} uses ${used}, which is not a row above it")
    endif()
    list(APPEND below ${used} ${LIFESIM_LAYER_BELOW_${used}})
  endforeach()
  list(REMOVE_DUPLICATES below)
  list(APPEND LIFESIM_LAYER_FOLDERS ${folder})
  set(LIFESIM_LAYER_FOLDER_${target} ${folder})
  set(LIFESIM_LAYER_TARGET_${folder} ${target})
  set(LIFESIM_LAYER_BELOW_${folder} "${below}")
endforeach()

# Include trees: build/include/<target>/ holds links to the headers of that one module, at their paths from
# the repository root. A module's include path is the trees of its own module and of the modules below it,
# never the root, so an include against the table does not compile. A header belongs to the module of the
# longest table folder holding it (platform/sdk/adsim/AdSim.h to platform/sdk/adsim, not platform/sdk).
# Made afresh at each configure; the globs re-run the configure when a header comes or goes.
set(LIFESIM_INCLUDE_TREES ${CMAKE_BINARY_DIR}/include)
file(REMOVE_RECURSE ${LIFESIM_INCLUDE_TREES})

function(lifesim_link_header tree header)
  set(link ${LIFESIM_INCLUDE_TREES}/${tree}/${header})
  get_filename_component(dir ${link} DIRECTORY)
  file(MAKE_DIRECTORY ${dir})
  file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${header} ${link} SYMBOLIC)
endfunction()

foreach(folder ${LIFESIM_LAYER_FOLDERS})
  file(MAKE_DIRECTORY ${LIFESIM_INCLUDE_TREES}/${LIFESIM_LAYER_TARGET_${folder}})
  # Nested table folders are walked by the glob of the outermost one.
  get_filename_component(parent ${folder} DIRECTORY)
  while(parent AND NOT DEFINED LIFESIM_LAYER_TARGET_${parent})
    get_filename_component(parent ${parent} DIRECTORY)
  endwhile()
  if(parent)
    continue()
  endif()
  file(GLOB_RECURSE headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/${folder}/*.h)
  foreach(header ${headers})
    get_filename_component(owner ${header} DIRECTORY)
    while(NOT DEFINED LIFESIM_LAYER_TARGET_${owner})
      get_filename_component(owner ${owner} DIRECTORY)
    endwhile()
    lifesim_link_header(${LIFESIM_LAYER_TARGET_${owner}} ${header})
  endforeach()
endforeach()

# Gives table module `name` its include path (with `scope`): its own tree and those below it.
function(lifesim_layer_includes name scope)
  set(folder ${LIFESIM_LAYER_FOLDER_${name}})
  if(NOT folder)
    message(FATAL_ERROR "${name} has no row in tools/layers.txt")
  endif()
  set(trees)
  foreach(f ${folder} ${LIFESIM_LAYER_BELOW_${folder}})
    list(APPEND trees ${LIFESIM_INCLUDE_TREES}/${LIFESIM_LAYER_TARGET_${f}})
  endforeach()
  target_include_directories(${name} ${scope} ${trees})
endfunction()

# Stops the configure when target `name` links a module the layering table puts above or beside it.
function(lifesim_check_layers name)
  set(folder ${LIFESIM_LAYER_FOLDER_${name}})
  if(NOT folder)
    return()
  endif()
  foreach(dep ${ARGN})
    set(dep_folder ${LIFESIM_LAYER_FOLDER_${dep}})
    if(dep_folder AND NOT dep_folder STREQUAL folder AND NOT dep_folder IN_LIST LIFESIM_LAYER_BELOW_${folder})
      message(FATAL_ERROR "${name} (${folder}) links ${dep} (${dep_folder}), which tools/layers.txt does not put below it")
    endif()
  endforeach()
endfunction()

# lifesim_module(NAME <target> DEPS <targets...> [SOURCES <files...>])
# A module of the layering table: by default every .cpp of the calling folder (not recursing into
# sub-modules) in a static library, a header-only library when there is none.
function(lifesim_module)
  cmake_parse_arguments(M "" "NAME" "DEPS;SOURCES" ${ARGN})
  if(NOT M_SOURCES)
    file(GLOB M_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  lifesim_check_layers(${M_NAME} ${M_DEPS})
  if(M_SOURCES)
    add_library(${M_NAME} STATIC ${M_SOURCES})
    target_link_libraries(${M_NAME} PUBLIC ${M_DEPS} PRIVATE lifesim_warnings)
    lifesim_layer_includes(${M_NAME} PUBLIC)
  else()
    add_library(${M_NAME} INTERFACE)
    target_link_libraries(${M_NAME} INTERFACE ${M_DEPS})
    lifesim_layer_includes(${M_NAME} INTERFACE)
  endif()
endfunction()

# lifesim_tests(NAME <target> DIR <tests folder> DEPS <targets...> [LABELS ...])
# One GoogleTest binary per module; registered with ctest as a single test. It sees the headers of its own
# tests folder and what it links.
function(lifesim_tests)
  cmake_parse_arguments(T "" "NAME;DIR" "DEPS;LABELS" ${ARGN})
  file(GLOB T_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${T_DIR}/*.cpp)
  if(NOT T_SOURCES)
    return()
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  file(GLOB headers CONFIGURE_DEPENDS RELATIVE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/${T_DIR}/*.h)
  foreach(header ${headers})
    lifesim_link_header(${T_NAME} ${header})
  endforeach()
  target_include_directories(${T_NAME} PRIVATE ${LIFESIM_INCLUDE_TREES}/${T_NAME})
  target_link_libraries(${T_NAME} PRIVATE ${T_DEPS} GTest::gtest GTest::gtest_main GTest::gmock lifesim_warnings
                        ${LIFESIM_ALLOCATOR})
  add_test(NAME ${T_NAME} COMMAND ${T_NAME} WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
  if(T_LABELS)
    set_tests_properties(${T_NAME} PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()

# ctest include_path_of_<target>: with the include path the target compiles with, `allowed` compiles and
# `refused` is not found.
function(lifesim_include_probe target allowed refused)
  add_test(NAME include_path_of_${target}
           COMMAND ${CMAKE_COMMAND} -DTARGET=${target} -DCXX=${CMAKE_CXX_COMPILER} -DALLOWED=${allowed} -DREFUSED=${refused}
                   "-DINCLUDES=$<TARGET_PROPERTY:${target},INCLUDE_DIRECTORIES>" -P ${CMAKE_SOURCE_DIR}/cmake/IncludeProbe.cmake
           WORKING_DIRECTORY ${LIFESIM_INCLUDE_TREES})
  set_tests_properties(include_path_of_${target} PROPERTIES LABELS platform)
endfunction()
