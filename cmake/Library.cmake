# kalderon_library(NAME ROOT): the program's logic and its platform, built from every source
# under ROOT/src but the programs' main.cpp files and the scoreboard's folders: one static
# library per room of src/platform and per folder above it, each linking only the libraries
# whose code it calls and the system libraries its own code needs (tests/check_includes.sh
# checks the includes against the same arrows), and NAME, the interface library that brings
# them all. Call it after find_package(Curses).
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

  add_library(${name} INTERFACE)

  # The platform's rooms and the rooms whose code each calls, lowest first.
  set(calls_common "")
  set(calls_files "")
  set(calls_radio common)
  set(calls_sound common)
  set(calls_net common)
  set(calls_terminal common)
  set(calls_headless common)
  # Each library, its archive and the libraries it links, one a line, for the check that
  # a library links every one whose code it calls (tests/check_link_arrows.sh).
  set(arrows "")
  foreach(room common files radio sound net terminal headless)
    file(GLOB sources CONFIGURE_DEPENDS ${root}/src/platform/${room}/*.cpp)
    set(lib ${name}_platform_${room})
    add_library(${lib} STATIC ${sources})
    target_include_directories(${lib} PUBLIC ${root}/src)
    string(APPEND arrows "${lib} $<TARGET_FILE:${lib}>")
    foreach(called ${calls_${room}})
      target_link_libraries(${lib} PUBLIC ${name}_platform_${called})
      string(APPEND arrows " ${name}_platform_${called}")
    endforeach()
    string(APPEND arrows "\n")
    if(COMMAND kalderon_warnings)
      kalderon_warnings(${lib})
    endif()
    target_link_libraries(${name} INTERFACE ${lib})
  endforeach()
  target_include_directories(${name}_platform_terminal PRIVATE ${CURSES_INCLUDE_DIRS})
  target_link_libraries(${name}_platform_terminal PRIVATE ${CURSES_LIBRARIES})
  target_include_directories(${name}_platform_radio PRIVATE ${HAMLIB_INCLUDE_DIR})
  target_link_libraries(${name}_platform_radio PRIVATE Threads::Threads ${CMAKE_DL_LIBS})
  target_include_directories(${name}_platform_sound PRIVATE ${SOUND_INCLUDE_DIRS})
  target_link_libraries(${name}_platform_sound PRIVATE Threads::Threads ${CMAKE_DL_LIBS})
  # nats.c is loaded at run time (net/nats_library.cpp): its header only here.
  target_include_directories(${name}_platform_net PRIVATE ${NATS_INCLUDE_DIRS})
  target_link_libraries(${name}_platform_net PRIVATE Threads::Threads ${CMAKE_DL_LIBS})
  target_link_libraries(${name}_platform_common PRIVATE Threads::Threads)
  target_link_libraries(${name}_platform_headless PRIVATE Threads::Threads)

  # Each folder above the platform: the folders whose code it calls, then the rooms.
  set(folders_console "")
  set(rooms_console common)
  set(folders_core "")
  set(rooms_core common files)
  set(folders_scoring core)
  set(rooms_scoring "")
  set(folders_output scoring core)
  set(rooms_output common files)
  set(folders_screens console scoring core)
  set(rooms_screens common)
  set(folders_control screens output scoring core console)
  set(rooms_control common files radio sound net)
  # The sponsor's cross-check, a program of its own (its main.cpp is not in the library).
  set(folders_judge output scoring core)
  set(rooms_judge files)
  foreach(folder console core scoring output screens control judge)
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${root}/src/${folder}/*.cpp)
    list(FILTER sources EXCLUDE REGEX "/main\\.cpp$")
    set(lib ${name}_${folder})
    add_library(${lib} STATIC ${sources})
    target_include_directories(${lib} PUBLIC ${root}/src)
    string(APPEND arrows "${lib} $<TARGET_FILE:${lib}>")
    foreach(used ${folders_${folder}})
      target_link_libraries(${lib} PUBLIC ${name}_${used})
      string(APPEND arrows " ${name}_${used}")
    endforeach()
    foreach(room ${rooms_${folder}})
      target_link_libraries(${lib} PUBLIC ${name}_platform_${room})
      string(APPEND arrows " ${name}_platform_${room}")
    endforeach()
    string(APPEND arrows "\n")
    if(COMMAND kalderon_warnings)
      kalderon_warnings(${lib})
    endif()
    target_link_libraries(${name} INTERFACE ${lib})
  endforeach()
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/${name}_link_arrows.txt CONTENT "${arrows}")
endfunction()

# kalderon_board_library(NAME ROOT LIB): the scoreboard's own folder src/board (but its
# main.cpp), on the logger's output, scoring and core libraries and the platform's rooms made by
# kalderon_library(LIB), and the HTTP server's room src/platform/web, the one library that links
# libmicrohttpd (Debian: libmicrohttpd-dev).
function(kalderon_board_library name root lib)
  pkg_check_modules(MICROHTTPD REQUIRED IMPORTED_TARGET libmicrohttpd)
  file(GLOB web_sources CONFIGURE_DEPENDS ${root}/src/platform/web/*.cpp)
  add_library(${name}_web STATIC ${web_sources})
  target_include_directories(${name}_web PUBLIC ${root}/src)
  target_link_libraries(${name}_web PRIVATE PkgConfig::MICROHTTPD Threads::Threads)
  file(GLOB board_sources CONFIGURE_DEPENDS ${root}/src/board/*.cpp)
  list(FILTER board_sources EXCLUDE REGEX "/src/board/main\\.cpp$")
  add_library(${name} STATIC ${board_sources})
  target_include_directories(${name} PUBLIC ${root}/src)
  set(uses ${name}_web ${lib}_output ${lib}_scoring ${lib}_core ${lib}_platform_common
      ${lib}_platform_files ${lib}_platform_net)
  target_link_libraries(${name} PUBLIC ${uses})
  list(JOIN uses " " used)
  file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/${name}_link_arrows.txt
       CONTENT "${name}_web $<TARGET_FILE:${name}_web>\n${name} $<TARGET_FILE:${name}> ${used}\n")
  if(COMMAND kalderon_warnings)
    kalderon_warnings(${name}_web)
    kalderon_warnings(${name})
  endif()
endfunction()
