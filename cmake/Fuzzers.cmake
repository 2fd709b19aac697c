# -DKALDERON_FUZZ=ON (with clang++) compiles every source with libFuzzer coverage,
# AddressSanitizer and UndefinedBehaviorSanitizer; kalderon_fuzzer() makes one fuzz target.
# The targets live in fuzz/, a project of its own: fuzz/run_fuzzers.sh configures and runs it.
option(KALDERON_FUZZ "Build the libFuzzer targets (clang++ only)" OFF)
if(KALDERON_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "KALDERON_FUZZ needs clang++: configure with -DCMAKE_CXX_COMPILER=clang++")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# NAME_fuzzer: libFuzzer's main over kal::fuzz::BODY (fuzz/fuzz_bodies.h), linked with the
# libraries that follow.
function(kalderon_fuzzer name body)
  add_executable(${name}_fuzzer ${CMAKE_CURRENT_SOURCE_DIR}/fuzzer_main.cpp)
  target_compile_definitions(${name}_fuzzer PRIVATE KALDERON_FUZZ_BODY=${body})
  target_link_libraries(${name}_fuzzer PRIVATE ${ARGN})
  target_link_options(${name}_fuzzer PRIVATE -fsanitize=fuzzer)
endfunction()
