# JUCE's modules are compiled once, into one static library that every
# target links; adding a target never recompiles JUCE.
pkg_check_modules(VIRODAD_CODECS REQUIRED IMPORTED_TARGET flac vorbisenc vorbisfile vorbis ogg)
pkg_check_modules(VIRODAD_LINUX_GUI REQUIRED IMPORTED_TARGET alsa freetype2 fontconfig x11 xext libpng libjpeg zlib)
# HTTPS for juce::URL (the crash report upload) goes through libcurl, which verifies certificates.
# It is opened at the first request (platform/curl/CurlOnDemand.cpp), not linked: its
# dependencies would load at every start. The library opened is the one built against.
pkg_check_modules(VIRODAD_CURL REQUIRED IMPORTED_TARGET libcurl)
find_library(VIRODAD_CURL_LIBRARY_FILE NAMES ${VIRODAD_CURL_LIBRARIES} HINTS ${VIRODAD_CURL_LIBRARY_DIRS})
set(VIRODAD_CURL_SONAME "")
if(VIRODAD_CURL_LIBRARY_FILE AND CMAKE_OBJDUMP)
  execute_process(COMMAND "${CMAKE_OBJDUMP}" -p "${VIRODAD_CURL_LIBRARY_FILE}" OUTPUT_VARIABLE _curl_headers ERROR_QUIET)
  if(_curl_headers MATCHES "SONAME +([^ \n]+)")
    set(VIRODAD_CURL_SONAME "${CMAKE_MATCH_1}")
  endif()
endif()

add_library(virodad_juce STATIC)
target_sources(virodad_juce PRIVATE "${CMAKE_SOURCE_DIR}/platform/curl/CurlOnDemand.cpp")
target_include_directories(virodad_juce SYSTEM PUBLIC ${VIRODAD_CURL_INCLUDE_DIRS})
if(VIRODAD_CURL_SONAME)
  set_property(SOURCE "${CMAKE_SOURCE_DIR}/platform/curl/CurlOnDemand.cpp" APPEND PROPERTY COMPILE_DEFINITIONS
               VIRODAD_CURL_LIBRARY="${VIRODAD_CURL_SONAME}")
endif()

set(VIRODAD_JUCE_MODULES
  juce_core juce_events juce_data_structures juce_graphics juce_gui_basics juce_gui_extra
  juce_audio_basics juce_audio_devices juce_audio_formats juce_audio_processors juce_audio_utils
  juce_dsp juce_cryptography juce_opengl)
# The fuzz build needs only the layers below the UI: no device module (graphics stays for its
# colour type; the plug-in module, with the window modules it needs, for its binary state form).
if(VIRODAD_FUZZ)
  list(FILTER VIRODAD_JUCE_MODULES INCLUDE REGEX
       "^juce_(core|events|data_structures|graphics|gui_basics|gui_extra|audio_basics|audio_formats|audio_processors|dsp)$")
endif()
list(TRANSFORM VIRODAD_JUCE_MODULES PREPEND "juce::" OUTPUT_VARIABLE _juce_module_targets)
list(TRANSFORM VIRODAD_JUCE_MODULES PREPEND "JUCE_MODULE_AVAILABLE_" OUTPUT_VARIABLE _juce_module_flags)
list(TRANSFORM _juce_module_flags APPEND "=1")

target_link_libraries(virodad_juce
  PRIVATE
    ${_juce_module_targets}
  PUBLIC
    juce::juce_recommended_config_flags
    PkgConfig::VIRODAD_CODECS
    PkgConfig::VIRODAD_LINUX_GUI
    Threads::Threads
    ${CMAKE_DL_LIBS}
    GL)

find_package(Threads REQUIRED)

# JUCE's undefined-behaviour reports stay recoverable, so that the few known
# ones can be suppressed (tests/sanitizers/ubsan.supp, with halt_on_error
# making every other one fatal); our own code stops at the first report.
if(VIRODAD_FUZZ OR VIRODAD_SANITIZE STREQUAL "address")
  target_compile_options(virodad_juce PRIVATE -fsanitize-recover=undefined)
endif()
# The fuzzer follows the branches of JUCE's core module (strings, JSON, XML) as
# it follows ours, but is not steered by its comparisons: tracing them cost a
# fifth of the time of the targets that read JSON or XML, and what they compare
# against (tags, keywords) the targets' dictionaries give. The audio readers keep
# theirs, which find the chunk names of the files they read.
if(VIRODAD_FUZZ)
  set_source_files_properties("${JUCE_MODULES_DIR}/juce_core/juce_core.cpp" TARGET_DIRECTORY virodad_juce
                              PROPERTIES COMPILE_OPTIONS -fno-sanitize-coverage=trace-cmp)
endif()

# The options live here once; consumers see the same values.
target_compile_definitions(virodad_juce PUBLIC
  JUCE_WEB_BROWSER=0
  JUCE_USE_CURL=1
  JUCE_LOAD_CURL_SYMBOLS_LAZILY=0
  JUCE_PLUGINHOST_VST3=1
  JUCE_PLUGINHOST_VST=0
  JUCE_PLUGINHOST_LADSPA=0
  JUCE_PLUGINHOST_LV2=0
  JUCE_STRICT_REFCOUNTEDPOINTER=1
  JUCE_USE_MP3AUDIOFORMAT=1
  JUCE_USE_FLAC=1
  JUCE_USE_OGGVORBIS=1
  JUCE_ALSA=1
  JUCE_JACK=1
  JUCE_DISPLAY_SPLASH_SCREEN=0
  JUCE_REPORT_APP_USAGE=0
  JUCE_MODAL_LOOPS_PERMITTED=1
  JUCE_STANDALONE_APPLICATION=1
  JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
  ${_juce_module_flags})

# Consumers get JUCE's headers as system headers so JUCE's warnings never count.
get_target_property(_juce_core_includes juce::juce_core INTERFACE_INCLUDE_DIRECTORIES)
target_include_directories(virodad_juce SYSTEM INTERFACE ${_juce_core_includes})
set_target_properties(virodad_juce PROPERTIES INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${_juce_core_includes}")
