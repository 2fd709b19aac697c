# -DKALDERON_SANITIZE=ON builds everything with AddressSanitizer and UndefinedBehaviorSanitizer.
option(KALDERON_SANITIZE "Build with ASan and UBSan" OFF)
if(KALDERON_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()

# -DKALDERON_TSAN=ON builds everything with ThreadSanitizer, for the radio poller, the sound
# thread and what they share with the main flow.
option(KALDERON_TSAN "Build with ThreadSanitizer" OFF)
if(KALDERON_TSAN)
  if(KALDERON_SANITIZE)
    message(FATAL_ERROR "KALDERON_TSAN and KALDERON_SANITIZE cannot be combined")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()
