option(VIRODAD_UNITY_TESTS "Compile the test files in batches" ON)
set(VIRODAD_UNITY_BATCH 4 CACHE STRING "Test files per translation unit")

# Warnings for our own code; JUCE's headers come in as system headers.
function(virodad_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-missing-field-initializers)
  if(VIRODAD_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# One static library per layer: its .cpp files below the folder, globbed so
# that a new file needs no list edit. A layer with no sources yet is an
# interface library, so its dependants link the same way either way.
# Program entry points live in a "program" subfolder and are left out, and so
# are subfolders that are layers of their own (EXCLUDE <subfolder>...).
# PCH <headers>... precompiles those headers with JUCE's for the layer's files
# that include one of them by name (for a header that costs more to parse than
# the larger precompiled one costs to load), or one of PCH_USERS <file names>...
# when given; its other files keep the shared one.
# SHARED_PCH <target> names that shared one (virodad_pch unless given).
function(virodad_layer name folder)
  cmake_parse_arguments(LAYER "" "SHARED_PCH" "EXCLUDE;PCH;PCH_USERS" ${ARGN})
  if(NOT LAYER_PCH_USERS)
    set(LAYER_PCH_USERS ${LAYER_PCH})
  endif()
  if(NOT LAYER_SHARED_PCH)
    set(LAYER_SHARED_PCH virodad_pch)
  endif()
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${folder}/*.cpp")
  list(FILTER _srcs EXCLUDE REGEX "/program/")
  foreach(_sub ${LAYER_EXCLUDE})
    list(FILTER _srcs EXCLUDE REGEX "^${CMAKE_SOURCE_DIR}/${folder}/${_sub}/")
  endforeach()
  # With PCH, the files that include none of its headers keep the shared one
  # (which files do decides only which precompiled header they load).
  set(_plain "")
  if(LAYER_PCH AND VIRODAD_PCH)
    virodad_files_including(_srcs _plain HEADERS ${LAYER_PCH_USERS} SOURCES ${_srcs})
  endif()
  if(_srcs OR _plain)
    add_library(${name} STATIC ${_srcs})
    target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}")
    target_link_libraries(${name} PUBLIC virodad_juce ${LAYER_UNPARSED_ARGUMENTS})
    virodad_warnings(${name})
    if(LAYER_PCH AND VIRODAD_PCH)
      virodad_pch_target(${name}_pch virodad_juce ${LAYER_UNPARSED_ARGUMENTS} HEADERS ${LAYER_PCH})
      virodad_use_pch(${name} ${name}_pch)
      if(_plain)
        add_library(${name}_plain OBJECT ${_plain})
        target_include_directories(${name}_plain PUBLIC "${CMAKE_SOURCE_DIR}")
        target_link_libraries(${name}_plain PUBLIC virodad_juce ${LAYER_UNPARSED_ARGUMENTS})
        virodad_warnings(${name}_plain)
        virodad_use_pch(${name}_plain ${LAYER_SHARED_PCH})
        target_sources(${name} PRIVATE $<TARGET_OBJECTS:${name}_plain>)
      endif()
    else()
      virodad_use_pch(${name} ${LAYER_SHARED_PCH})
    endif()
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${CMAKE_SOURCE_DIR}")
    target_link_libraries(${name} INTERFACE virodad_juce ${LAYER_UNPARSED_ARGUMENTS})
  endif()
endfunction()

# Test files compiled a few to a translation unit: each one's share of the
# precompiled header's load and of GoogleTest's and the fixtures' templates is
# paid once per batch. A file goes to the batch its name hashes to, so a new
# file changes one batch, not every batch after it; the batch files include
# the sources by their path below tests/, the same in every checkout, so build
# folders still share the compiler cache. A file that cannot share a batch is
# listed in VIRODAD_OWN_UNIT_TESTS (tests/OwnUnitTests.cmake) by its path below tests/.
function(virodad_unity_tests target)
  if(NOT VIRODAD_UNITY_TESTS)
    return()
  endif()
  get_target_property(_srcs ${target} SOURCES)
  set(_batched "")
  set(_kept "")
  foreach(_src IN LISTS _srcs)
    file(RELATIVE_PATH _rel "${CMAKE_SOURCE_DIR}/tests" "${_src}")
    if(_src MATCHES "\\.cpp$" AND NOT _rel IN_LIST VIRODAD_OWN_UNIT_TESTS)
      list(APPEND _batched "${_src}")
    else()
      list(APPEND _kept "${_src}")
    endif()
  endforeach()
  list(LENGTH _batched _n)
  # A power of two, so the batches change only when a binary's file count doubles or halves.
  math(EXPR _want "${_n} / ${VIRODAD_UNITY_BATCH}")
  set(_buckets 1)
  while(_buckets LESS_EQUAL _want)
    math(EXPR _buckets "${_buckets} * 2")
  endwhile()
  math(EXPR _buckets "${_buckets} / 2")
  if(_buckets LESS 2)
    return()
  endif()
  foreach(_src IN LISTS _batched)
    file(RELATIVE_PATH _rel "${CMAKE_SOURCE_DIR}/tests" "${_src}")
    string(MD5 _h "${_rel}")
    string(SUBSTRING "${_h}" 0 6 _h)
    math(EXPR _b "0x${_h} % ${_buckets}")
    string(APPEND _content_${_b} "#include \"${_rel}\"\n")
  endforeach()
  # The batched files leave this target only: another may compile one as its own.
  set_property(TARGET ${target} PROPERTY SOURCES ${_kept})
  math(EXPR _last "${_buckets} - 1")
  foreach(_b RANGE ${_last})
    if(DEFINED _content_${_b})
      set(_file "${CMAKE_CURRENT_BINARY_DIR}/batches/${target}_${_b}.cpp")
      file(CONFIGURE OUTPUT "${_file}" CONTENT "// Generated: test files compiled together.\n${_content_${_b}}" @ONLY)
      target_sources(${target} PRIVATE "${_file}")
    endif()
  endforeach()
  # Fixtures in a file's anonymous namespace are its own in a batch too (GCC's warning).
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# One GoogleTest executable per layer or group of layers. With PCH <target>
# <headers>..., its files that include one of those headers (by file name) reuse
# that precompiled header in place of the tests' shared one, which SHARED_PCH
# <target> names (virodad_test_pch unless given).
function(virodad_test_exe name folder)
  cmake_parse_arguments(TEST "" "SHARED_PCH" "PCH" ${ARGN})
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp")
  if(NOT TEST_SHARED_PCH)
    set(TEST_SHARED_PCH virodad_test_pch)
  endif()
  set(_plain "")
  set(_pch ${TEST_SHARED_PCH})
  if(TEST_PCH AND VIRODAD_PCH)
    list(POP_FRONT TEST_PCH _pch)
    virodad_files_including(_srcs _plain HEADERS ${TEST_PCH} SOURCES ${_srcs})
  endif()
  add_executable(${name} ${_srcs})
  target_link_libraries(${name} PRIVATE ${TEST_UNPARSED_ARGUMENTS} virodad_test_support GTest::gtest GTest::gmock)
  target_include_directories(${name} PRIVATE "${CMAKE_SOURCE_DIR}/tests")
  virodad_warnings(${name})
  virodad_unity_tests(${name})
  virodad_use_pch(${name} ${_pch})
  if(_plain)
    # The other files, compiled as the executable's own (its definitions included).
    add_library(${name}_plain OBJECT ${_plain})
    target_link_libraries(${name}_plain PRIVATE ${TEST_UNPARSED_ARGUMENTS} virodad_test_support GTest::gtest GTest::gmock)
    target_include_directories(${name}_plain PRIVATE "${CMAKE_SOURCE_DIR}/tests")
    target_compile_definitions(${name}_plain PRIVATE $<TARGET_PROPERTY:${name},COMPILE_DEFINITIONS>)
    set_target_properties(${name}_plain PROPERTIES POSITION_INDEPENDENT_CODE OFF)
    target_compile_options(${name}_plain PRIVATE -fPIE)
    virodad_warnings(${name}_plain)
    virodad_unity_tests(${name}_plain)
    virodad_use_pch(${name}_plain ${TEST_SHARED_PCH})
    target_sources(${name} PRIVATE $<TARGET_OBJECTS:${name}_plain>)
  endif()
  # Parameter values can hold pointers: name cases by index so names stay stable.
  # Each case takes one display of the pool that scripts/with-displays.sh
  # gives ctest (ignored when ctest runs without its resource file).
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES
                       PROPERTIES TIMEOUT 300 LABELS ${name} RESOURCE_GROUPS "displays:1")
endfunction()

# One libFuzzer executable, fuzz_<name>, for the VIRODAD_FUZZ build:
#   virodad_fuzz_target(<name> <sources>... LIBS <libraries>...)
# Its seed corpus is tests/fuzz/<name>/corpus/ and its dictionary
# tests/fuzz/<name>/<name>.dict (either may be missing); scripts/fuzz.sh runs
# every fuzz_ executable it finds.
function(virodad_fuzz_target name)
  cmake_parse_arguments(FUZZ "" "" "LIBS" ${ARGN})
  add_executable(fuzz_${name} ${FUZZ_UNPARSED_ARGUMENTS} "${CMAKE_SOURCE_DIR}/tests/fuzz/FuzzLog.cpp")
  target_link_libraries(fuzz_${name} PRIVATE ${FUZZ_LIBS})
  target_include_directories(fuzz_${name} PRIVATE "${CMAKE_SOURCE_DIR}/tests")
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  virodad_warnings(fuzz_${name})
  add_dependencies(virodad_fuzz_all fuzz_${name})
endfunction()
