# qe_add_form_resources(<target> FUNCTION <name> FILES <file>...)
# Compiles designed-form files into <target>: a generated source defines the C++ function
# <name>(), which hands every form to the platform's form reader under the file's base name
# (MainForm.frm -> "MainForm"). The main program calls it once at start-up.
function(qe_add_form_resources target)
  cmake_parse_arguments(ARG "" "FUNCTION" "FILES" ${ARGN})
  set(out "${CMAKE_CURRENT_BINARY_DIR}/${ARG_FUNCTION}.cpp")
  set(inputs)
  foreach(f IN LISTS ARG_FILES)
    get_filename_component(abs "${f}" ABSOLUTE)
    list(APPEND inputs "${abs}")
  endforeach()
  add_custom_command(
    OUTPUT "${out}"
    COMMAND ${CMAKE_COMMAND} -DOUT=${out} -DFUNCTION=${ARG_FUNCTION} "-DINPUTS=${inputs}"
            -P "${PROJECT_SOURCE_DIR}/cmake/EmbedForms.cmake"
    DEPENDS ${inputs} "${PROJECT_SOURCE_DIR}/cmake/EmbedForms.cmake"
    COMMENT "Embedding form resources for ${target}"
    VERBATIM)
  target_sources(${target} PRIVATE "${out}")
endfunction()
