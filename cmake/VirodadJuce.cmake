# JUCE's modules are compiled once, into one static library that every
# target links; adding a target never recompiles JUCE.
pkg_check_modules(VIRODAD_CODECS REQUIRED IMPORTED_TARGET flac vorbisenc vorbisfile vorbis ogg)
pkg_check_modules(VIRODAD_LINUX_GUI REQUIRED IMPORTED_TARGET alsa freetype2 fontconfig x11 xext libpng libjpeg zlib)
# HTTPS for juce::URL (the crash report upload) goes through libcurl, which verifies certificates.
pkg_check_modules(VIRODAD_CURL REQUIRED IMPORTED_TARGET libcurl)

add_library(virodad_juce STATIC)

target_link_libraries(virodad_juce
  PRIVATE
    juce::juce_core
    juce::juce_events
    juce::juce_data_structures
    juce::juce_graphics
    juce::juce_gui_basics
    juce::juce_gui_extra
    juce::juce_audio_basics
    juce::juce_audio_devices
    juce::juce_audio_formats
    juce::juce_audio_processors
    juce::juce_audio_utils
    juce::juce_dsp
    juce::juce_cryptography
    juce::juce_opengl
  PUBLIC
    juce::juce_recommended_config_flags
    PkgConfig::VIRODAD_CODECS
    PkgConfig::VIRODAD_LINUX_GUI
    PkgConfig::VIRODAD_CURL
    Threads::Threads
    ${CMAKE_DL_LIBS}
    GL)

find_package(Threads REQUIRED)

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
  JUCE_MODULE_AVAILABLE_juce_core=1
  JUCE_MODULE_AVAILABLE_juce_events=1
  JUCE_MODULE_AVAILABLE_juce_data_structures=1
  JUCE_MODULE_AVAILABLE_juce_graphics=1
  JUCE_MODULE_AVAILABLE_juce_gui_basics=1
  JUCE_MODULE_AVAILABLE_juce_gui_extra=1
  JUCE_MODULE_AVAILABLE_juce_audio_basics=1
  JUCE_MODULE_AVAILABLE_juce_audio_devices=1
  JUCE_MODULE_AVAILABLE_juce_audio_formats=1
  JUCE_MODULE_AVAILABLE_juce_audio_processors=1
  JUCE_MODULE_AVAILABLE_juce_audio_utils=1
  JUCE_MODULE_AVAILABLE_juce_dsp=1
  JUCE_MODULE_AVAILABLE_juce_cryptography=1
  JUCE_MODULE_AVAILABLE_juce_opengl=1)

# Consumers get JUCE's headers as system headers so JUCE's warnings never count.
get_target_property(_juce_core_includes juce::juce_core INTERFACE_INCLUDE_DIRECTORIES)
target_include_directories(virodad_juce SYSTEM INTERFACE ${_juce_core_includes})
set_target_properties(virodad_juce PROPERTIES INTERFACE_SYSTEM_INCLUDE_DIRECTORIES "${_juce_core_includes}")
