# Precompiled JUCE headers. Every translation unit used to parse the JUCE
# module headers again (seconds and half a gigabyte each); one header is
# compiled once per build tree and every layer, test and benchmark reuses it.
# A target whose flags differ from the one that made it falls back to the
# plain headers (-Winvalid-pch says so), so only speed depends on this.
option(VIRODAD_PCH "Precompile the JUCE module headers once per build tree" ON)
if(VIRODAD_FUZZ OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(VIRODAD_PCH OFF)
endif()

# OpenGL's headers stay out (their macros would reach every file), and so do
# the DSP module's: its SIMD overloads of jmax break jmax<int64> in other files.
set(VIRODAD_PCH_HEADERS ${VIRODAD_JUCE_MODULES})
list(REMOVE_ITEM VIRODAD_PCH_HEADERS juce_opengl juce_dsp)
list(TRANSFORM VIRODAD_PCH_HEADERS REPLACE "^(.+)$" "<\\1/\\1.h>")

# The audio layers' smaller header: their files open no windows, and the full
# one cost each of them about half a second more to load than they parse of it.
set(VIRODAD_AUDIO_PCH_MODULES juce_core juce_audio_basics juce_audio_formats)
# The same for the store and the cloud layers, whose values hold colours and
# value trees but no windows.
set(VIRODAD_STATE_PCH_MODULES juce_core juce_events juce_data_structures juce_graphics)

# Makes the precompiled header that targets of the kind given reuse (all the
# JUCE modules above, or only MODULES):
#   virodad_pch_target(<name> <link libraries>... [HEADERS <more headers>...] [MODULES <juce modules>...])
function(virodad_pch_target name)
  if(NOT VIRODAD_PCH)
    return()
  endif()
  cmake_parse_arguments(PCH "" "" "HEADERS;MODULES" ${ARGN})
  set(_juce ${VIRODAD_PCH_HEADERS})
  if(PCH_MODULES)
    set(_juce ${PCH_MODULES})
    list(TRANSFORM _juce REPLACE "^(.+)$" "<\\1/\\1.h>")
  endif()
  set(_src "${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp")
  file(GENERATE OUTPUT "${_src}" CONTENT "// Generated: the precompiled header's own object.\n")
  add_library(${name} OBJECT "${_src}")
  target_link_libraries(${name} PRIVATE ${PCH_UNPARSED_ARGUMENTS})
  target_precompile_headers(${name} PRIVATE ${_juce} ${PCH_HEADERS})
  virodad_warnings(${name})
endfunction()

# The target reuses the precompiled header <pch> (nothing without one).
function(virodad_use_pch target pch)
  if(VIRODAD_PCH AND TARGET ${pch})
    target_precompile_headers(${target} REUSE_FROM ${pch})
  endif()
endfunction()

# Sources compiled with options of their own cannot use the shared header.
function(virodad_skip_pch)
  set_source_files_properties(${ARGN} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
endfunction()

# Splits <sources> into those that include one of <headers> by its file name
# (a quoted include ending in that name) and the rest:
#   virodad_files_including(<with var> <without var> HEADERS <headers>... SOURCES <sources>...)
function(virodad_files_including with without)
  cmake_parse_arguments(FI "" "" "HEADERS;SOURCES" ${ARGN})
  set(_names "")
  foreach(_h ${FI_HEADERS})
    string(REGEX REPLACE "^<(.*)>$" "\\1" _h "${_h}")
    get_filename_component(_h "${_h}" NAME)
    string(REPLACE "." "\\." _h "${_h}")
    list(APPEND _names "${_h}")
  endforeach()
  list(JOIN _names "|" _names)
  set(_with "")
  set(_without "")
  foreach(_src ${FI_SOURCES})
    file(STRINGS "${_src}" _hit REGEX "^#include \"([^\"]*/)?(${_names})\"" LIMIT_COUNT 1)
    if(_hit)
      list(APPEND _with "${_src}")
    else()
      list(APPEND _without "${_src}")
    endif()
  endforeach()
  set(${with} "${_with}" PARENT_SCOPE)
  set(${without} "${_without}" PARENT_SCOPE)
endfunction()
