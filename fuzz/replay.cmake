# Included by tests/CMakeLists.txt: each fuzz target, built with the
# program's compiler around a small main, replays its seed corpus and its
# regression inputs as an ordinary test.
file(GLOB fuzz_target_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/targets/*.cpp)
foreach(source ${fuzz_target_sources})
  get_filename_component(name ${source} NAME_WE)
  add_executable(fuzz_replay_${name} ${source} ${CMAKE_CURRENT_LIST_DIR}/replay_main.cpp)
  target_include_directories(fuzz_replay_${name} PRIVATE ${CMAKE_CURRENT_LIST_DIR})
  target_compile_options(fuzz_replay_${name} PRIVATE ${wren_test_compile_options})
  target_link_libraries(fuzz_replay_${name} PRIVATE app terminal)
  add_test(NAME fuzz_replay.${name}
           COMMAND fuzz_replay_${name} ${CMAKE_CURRENT_LIST_DIR}/corpus/${name}
                   ${CMAKE_CURRENT_LIST_DIR}/regressions/${name})
  set_tests_properties(fuzz_replay.${name} PROPERTIES TIMEOUT ${wren_unit_timeout} LABELS unit)
endforeach()
