# The JUCE modules both programs use, compiled once into one static library of our own.
# JUCE's module targets are linked privately: only the JUCE_* switches and the
# _DEBUG/NDEBUG choice pass on, never DEBUG=1 or LINUX=1 from JUCE's helper targets.
find_package(JUCE CONFIG REQUIRED)

set(VELMOR_JUCE_MODULES
  juce_core juce_events juce_data_structures juce_audio_basics juce_audio_devices
  juce_audio_formats juce_audio_processors juce_gui_basics)

set(VELMOR_JUCE_DEFINITIONS
  JUCE_GLOBAL_MODULE_SETTINGS_INCLUDED=1
  JUCE_STANDALONE_APPLICATION=1
  JUCE_DISPLAY_SPLASH_SCREEN=0
  JUCE_USE_DARK_SPLASH_SCREEN=1
  JUCE_REPORT_APP_USAGE=0
  JUCE_STRICT_REFCOUNTEDPOINTER=1
  JUCE_WEB_BROWSER=0
  JUCE_USE_CURL=1
  JUCE_LOAD_CURL_SYMBOLS_LAZILY=0
  JUCE_ALSA=1
  JUCE_JACK=1
  JUCE_USE_FLAC=1
  JUCE_USE_OGGVORBIS=1
  JUCE_USE_MP3AUDIOFORMAT=0
  JUCE_USE_LAME_AUDIO_FORMAT=0
  JUCE_PLUGINHOST_VST=0
  JUCE_PLUGINHOST_VST3=0
  JUCE_PLUGINHOST_LADSPA=0
  JUCE_PLUGINHOST_LV2=0
  JUCE_MODULE_AVAILABLE_juce_core=1
  JUCE_MODULE_AVAILABLE_juce_events=1
  JUCE_MODULE_AVAILABLE_juce_data_structures=1
  JUCE_MODULE_AVAILABLE_juce_audio_basics=1
  JUCE_MODULE_AVAILABLE_juce_audio_devices=1
  JUCE_MODULE_AVAILABLE_juce_audio_formats=1
  JUCE_MODULE_AVAILABLE_juce_audio_processors=1
  JUCE_MODULE_AVAILABLE_juce_gui_basics=1
  JUCE_MODULE_AVAILABLE_juce_graphics=1)

add_library(velmor_juce STATIC)
foreach(module IN LISTS VELMOR_JUCE_MODULES)
  target_link_libraries(velmor_juce PRIVATE juce::${module})
endforeach()
target_compile_definitions(velmor_juce PUBLIC ${VELMOR_JUCE_DEFINITIONS}
  $<IF:$<CONFIG:Debug>,_DEBUG=1,NDEBUG=1>)
target_include_directories(velmor_juce SYSTEM PUBLIC "${JUCE_MODULES_DIR}")
set_target_properties(velmor_juce PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_compile_options(velmor_juce PRIVATE -w)

# Debian removed JUCE's bundled codecs and libraries: link the system ones ourselves.
pkg_check_modules(JUCE_SYSTEM_LIBS REQUIRED IMPORTED_TARGET
  freetype2 fontconfig libpng libjpeg x11 xext xinerama xrandr xcursor)
target_link_libraries(velmor_juce PUBLIC
  PkgConfig::FLAC PkgConfig::VORBIS PkgConfig::ALSA PkgConfig::JACK PkgConfig::JUCE_SYSTEM_LIBS
  CURL::libcurl Threads::Threads ${CMAKE_DL_LIBS} rt)
