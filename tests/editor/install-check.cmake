# Installs the build into a scratch prefix and checks that the program and its help file land
# in one directory, the help byte for byte as it ships.
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${status}")
endif()
file(GLOB_RECURSE programs "${PREFIX}/*/qe")
list(LENGTH programs count)
if(NOT count EQUAL 1)
  message(FATAL_ERROR "expected one installed qe, found: ${programs}")
endif()
get_filename_component(directory "${programs}" DIRECTORY)
if(NOT EXISTS "${directory}/qe.hlp")
  message(FATAL_ERROR "no qe.hlp beside the installed program in ${directory}")
endif()
execute_process(COMMAND "${CMAKE_COMMAND}" -E compare_files "${HELP_FILE}" "${directory}/qe.hlp"
                RESULT_VARIABLE differs)
if(NOT differs EQUAL 0)
  message(FATAL_ERROR "the installed help differs from the one that ships")
endif()
file(REMOVE_RECURSE "${PREFIX}")
