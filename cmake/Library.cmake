# kalderon_library(NAME ROOT): the program's logic and the headless platform, built from every
# source under ROOT/src but the programs' main.cpp files, as one static library per folder that links only the
# folders below it (tests/check_includes.sh checks the includes against the same arrows), and
# NAME, the interface library that brings them all. Call it after find_package(Curses).
function(kalderon_library name root)
  # The radio is driven through hamlib (Debian: libhamlib-dev for its header), which is loaded
  # at run time only when a radio is asked for. Sound for the voice keyer: ALSA for the
  # devices, libsndfile for the message files, loaded at run time (their headers only here)
  # when a message is first played or recorded.
  find_path(HAMLIB_INCLUDE_DIR hamlib/rig.h REQUIRED)
  find_package(Threads REQUIRED)
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(SOUND REQUIRED IMPORTED_TARGET alsa sndfile)
  # The link to the other stations of a multi-operator station: nats.c (Debian: libnats-dev).
  pkg_check_modules(NATS REQUIRED IMPORTED_TARGET libnats)

  # Each folder and the folders it may use, lowest first.
  set(uses_platform "")
  set(uses_console platform)
  set(uses_core platform)
  set(uses_scoring core platform)
  set(uses_output scoring core platform)
  set(uses_screens console scoring core platform)
  set(uses_control screens output scoring core console platform)
  # The sponsor's cross-check, a program of its own (its main.cpp is not in the library).
  set(uses_judge output scoring core platform)
  add_library(${name} INTERFACE)
  foreach(folder platform console core scoring output screens control judge)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${root}/src/${folder}/*.cpp)
    list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
    # The HTTP server of the scoreboard is a platform room of its own (below).
    list(FILTER sources EXCLUDE REGEX "/src/platform/web/")
    set(lib ${name}_${folder})
    add_library(${lib} STATIC ${sources})
    target_include_directories(${lib} PUBLIC ${root}/src)
    foreach(used ${uses_${folder}})
      target_link_libraries(${lib} PUBLIC ${name}_${used})
    endforeach()
    if(COMMAND kalderon_warnings)
      kalderon_warnings(${lib})
    endif()
    target_link_libraries(${name} INTERFACE ${lib})
  endforeach()
  target_include_directories(${name}_platform PRIVATE ${CURSES_INCLUDE_DIRS} ${HAMLIB_INCLUDE_DIR}
                             ${SOUND_INCLUDE_DIRS})
  target_link_libraries(${name}_platform PUBLIC ${CURSES_LIBRARIES} PkgConfig::NATS
                        Threads::Threads ${CMAKE_DL_LIBS})
endfunction()

# kalderon_board_library(NAME ROOT): the scoreboard's own folder src/board (but its main.cpp),
# on the logger's output, scoring, core and platform libraries made by kalderon_library, and
# the HTTP server's platform room src/platform/web, the one library that links libmicrohttpd
# (Debian: libmicrohttpd-dev).
function(kalderon_board_library name root lib)
  pkg_check_modules(MICROHTTPD REQUIRED IMPORTED_TARGET libmicrohttpd)
  file(GLOB web_sources CONFIGURE_DEPENDS ${root}/src/platform/web/*.cpp)
  add_library(${name}_web STATIC ${web_sources})
  target_include_directories(${name}_web PUBLIC ${root}/src)
  target_link_libraries(${name}_web PUBLIC PkgConfig::MICROHTTPD Threads::Threads)
  file(GLOB board_sources CONFIGURE_DEPENDS ${root}/src/board/*.cpp)
  list(FILTER board_sources EXCLUDE REGEX "/src/board/main\\.cpp$")
  add_library(${name} STATIC ${board_sources})
  target_include_directories(${name} PUBLIC ${root}/src)
  target_link_libraries(${name} PUBLIC ${name}_web ${lib}_output ${lib}_scoring ${lib}_core
                        ${lib}_platform)
  if(COMMAND kalderon_warnings)
    kalderon_warnings(${name}_web)
    kalderon_warnings(${name})
  endif()
endfunction()
