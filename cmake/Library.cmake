# kalderon_library(NAME ROOT): the library of all logic and the headless platform, built from
# every source under ROOT/src but main.cpp. Call it after find_package(Curses).
function(kalderon_library name root)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${root}/src/*.cpp)
  list(REMOVE_ITEM sources ${root}/src/main.cpp)
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${root}/src)
  target_include_directories(${name} PRIVATE ${CURSES_INCLUDE_DIRS})
  target_link_libraries(${name} PUBLIC ${CURSES_LIBRARIES})
  # The radio is driven through hamlib (Debian: libhamlib-dev for its header), which is loaded
  # at run time only when a radio is asked for.
  find_path(HAMLIB_INCLUDE_DIR hamlib/rig.h REQUIRED)
  find_package(Threads REQUIRED)
  target_include_directories(${name} PRIVATE ${HAMLIB_INCLUDE_DIR})
  target_link_libraries(${name} PUBLIC Threads::Threads ${CMAKE_DL_LIBS})
endfunction()
