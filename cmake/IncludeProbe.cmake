# Run by ctest (see lifesim_include_probe): with the include path INCLUDES, an include of ALLOWED compiles
# and one of REFUSED fails for want of that very header.
list(REMOVE_DUPLICATES INCLUDES)
list(TRANSFORM INCLUDES PREPEND -I)
foreach(header ${ALLOWED} ${REFUSED})
  execute_process(COMMAND ${CXX} -std=c++20 -fsyntax-only ${INCLUDES} -include ${header} -x c++ /dev/null
                  RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(header STREQUAL ALLOWED AND NOT rc EQUAL 0)
    message(FATAL_ERROR "${header} does not compile with the include path of ${TARGET}:\n${err}")
  elseif(header STREQUAL REFUSED AND NOT err MATCHES "${REFUSED}'?:? (No such file|file not found)")
    message(FATAL_ERROR "${header} is reachable from ${TARGET}, which tools/layers.txt does not let use it:\n${err}")
  endif()
endforeach()
message(STATUS "${TARGET} sees ${ALLOWED}, not ${REFUSED}")
