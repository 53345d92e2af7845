# qe_check_headers(<library> <dir>...): every header in those folders compiles on its own
# with nothing but the library's public include path. Since no library links Qt publicly,
# this also shows that the public headers include no Qt header.
function(qe_check_headers library)
  set(sources)
  foreach(dir ${ARGN})
    file(GLOB headers CONFIGURE_DEPENDS ${dir}/*.h)
    foreach(header ${headers})
      file(RELATIVE_PATH name ${PROJECT_SOURCE_DIR} ${header})
      string(MAKE_C_IDENTIFIER ${name} stem)
      set(source ${CMAKE_CURRENT_BINARY_DIR}/header-check/${stem}.cpp)
      file(CONFIGURE OUTPUT ${source} CONTENT "#include \"${header}\"\n")
      list(APPEND sources ${source})
    endforeach()
  endforeach()
  add_library(${library}_header_check OBJECT ${sources})
  target_link_libraries(${library}_header_check PRIVATE ${library})
endfunction()
