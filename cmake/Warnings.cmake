# Warnings on for the project's own targets. -DKALDERON_WERROR=ON (the project's CI and
# developer scripts) treats them as errors; a user's or a packager's build never fails on one.
option(KALDERON_WERROR "Treat compiler warnings as errors" OFF)
function(kalderon_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow)
  if(KALDERON_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()
