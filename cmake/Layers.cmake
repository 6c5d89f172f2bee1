# The layers, shared by the program's build and the fuzz build.
#
# Every layer is one folder and one static library of the same name; its
# sources are picked up by glob so that adding a file needs no edit here.
# A layer's sub-folders are either part of it or a library of their own:
#
#   wren_library(NAME [NO_CURSES] [FOLDER DIR] [SUBFOLDERS DIR...]
#                [EXCLUDE FILE...] [DEPENDS LIBRARY...])
#
# FOLDER: the library is the sub-folder DIR of the layer's folder (called
# from the layer's CMakeLists.txt), not the folder itself. SUBFOLDERS: the
# sources of these sub-folders belong to the library too. EXCLUDE names files
# relative to the folder. NO_CURSES: the library is pure, and a source of it
# that includes curses' or termios' headers fails to build (cmake/no_curses.h).
#
# A library sees the headers of its own folder and of the libraries it
# depends on, and nothing else: its include directory is a folder of links
# in the build tree (layers/NAME/LAYER -> the layer's folder, or
# layers/NAME/LAYER/DIR -> its sub-folder DIR), and the project's root is on
# no include path. So a file that includes a header of a layer above its own
# (or beside it, undeclared), or a sub-folder library one of its parent's
# headers, fails to build. Every library made here is listed in the global
# property wren_libraries.
set(wren_cmake_dir ${CMAKE_CURRENT_LIST_DIR})
function(wren_library name)
  cmake_parse_arguments(arg "NO_CURSES" "FOLDER" "SUBFOLDERS;EXCLUDE;DEPENDS" ${ARGN})
  get_filename_component(layer ${CMAKE_CURRENT_SOURCE_DIR} NAME)
  set(folder ${CMAKE_CURRENT_SOURCE_DIR})
  set(link ${layer})
  if(arg_FOLDER)
    set(folder ${CMAKE_CURRENT_SOURCE_DIR}/${arg_FOLDER})
    set(link ${layer}/${arg_FOLDER})
  endif()
  set(globs ${folder}/*.cpp)
  foreach(dir ${arg_SUBFOLDERS})
    list(APPEND globs ${folder}/${dir}/*.cpp)
  endforeach()
  file(GLOB sources CONFIGURE_DEPENDS ${globs})
  foreach(file ${arg_EXCLUDE})
    list(REMOVE_ITEM sources ${folder}/${file})
  endforeach()
  add_library(${name} STATIC ${sources})
  set(stage ${PROJECT_BINARY_DIR}/layers/${name})
  get_filename_component(link_parent ${stage}/${link} DIRECTORY)
  file(MAKE_DIRECTORY ${link_parent})
  file(CREATE_LINK ${folder} ${stage}/${link} SYMBOLIC)
  target_include_directories(${name} PUBLIC ${stage})
  target_link_libraries(${name} PUBLIC ${arg_DEPENDS})
  if(arg_NO_CURSES)
    target_compile_options(${name} PRIVATE -include ${wren_cmake_dir}/no_curses.h)
  endif()
  set_property(GLOBAL APPEND PROPERTY wren_libraries ${name})
endfunction()

# Lowest first: each layer uses only the ones before it in this list.
set(wren_layers os ui chooser terminal document editor generator app)
