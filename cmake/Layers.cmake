# The layers, shared by the program's build and the fuzz build.
#
# Every layer is one folder and one static library of the same name; its
# sources are picked up by glob so that adding a file needs no edit here.
#
#   wren_library(NAME [EXCLUDE FILE...] [DEPENDS LIBRARY...])
#
# A library sees the headers of its own folder and of the libraries it
# depends on, and nothing else: its include directory is a folder of links
# in the build tree (layers/NAME/NAME -> the source folder), and the
# project's root is on no include path. So a file that includes a header of
# a layer above its own (or beside it, undeclared) fails to build.
function(wren_library name)
  cmake_parse_arguments(arg "" "" "EXCLUDE;DEPENDS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(file ${arg_EXCLUDE})
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${file})
  endforeach()
  add_library(${name} STATIC ${sources})
  set(stage ${PROJECT_BINARY_DIR}/layers/${name})
  file(MAKE_DIRECTORY ${stage})
  file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${stage}/${name} SYMBOLIC)
  target_include_directories(${name} PUBLIC ${stage})
  target_link_libraries(${name} PUBLIC ${arg_DEPENDS})
endfunction()

# Lowest first: each layer uses only the ones before it in this list.
set(wren_layers os ui chooser terminal document editor generator app)
