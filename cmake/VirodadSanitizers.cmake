# Sanitizer and fuzzing builds. Each lives in a build folder of its own
# (scripts/test-sanitizers.sh, scripts/fuzz.sh), since the flags apply to
# every target, JUCE included, so that no uninstrumented code hides a report.
set(VIRODAD_SANITIZE "" CACHE STRING "Sanitizers for every target: address (with undefined) or thread")
set_property(CACHE VIRODAD_SANITIZE PROPERTY STRINGS "" address thread)
option(VIRODAD_FUZZ "Build only the libFuzzer targets and the layers they need (clang)" OFF)

set(_virodad_sanitize_flags "")
if(VIRODAD_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "VIRODAD_FUZZ needs clang (libFuzzer): configure with -DCMAKE_CXX_COMPILER=clang++")
  endif()
  if(NOT VIRODAD_SANITIZE STREQUAL "" AND NOT VIRODAD_SANITIZE STREQUAL "address")
    message(FATAL_ERROR "Fuzz targets run under AddressSanitizer only")
  endif()
  set(_virodad_sanitize_flags -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined)
elseif(VIRODAD_SANITIZE STREQUAL "address")
  set(_virodad_sanitize_flags -fsanitize=address,undefined -fno-sanitize-recover=undefined)
elseif(VIRODAD_SANITIZE STREQUAL "thread")
  set(_virodad_sanitize_flags -fsanitize=thread)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC warns that TSan does not model std::atomic_thread_fence (the seqlock
    # writers use one); the fence stays, the warning must not fail the build.
    add_compile_options(-Wno-tsan)
  endif()
elseif(NOT VIRODAD_SANITIZE STREQUAL "")
  message(FATAL_ERROR "VIRODAD_SANITIZE is address, thread or empty, not '${VIRODAD_SANITIZE}'")
endif()

if(_virodad_sanitize_flags)
  add_compile_options(${_virodad_sanitize_flags} -fno-omit-frame-pointer)
  add_link_options(${_virodad_sanitize_flags})
  # Code that replaces allocator functions asks this instead of each compiler's own macros.
  add_compile_definitions(VIRODAD_SANITIZED=1)
endif()
