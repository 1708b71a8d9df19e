# Build switches shared by every target of the project.
option(VELMOR_BUILD_TESTS "Build the unit tests" ON)
option(VELMOR_BUILD_BENCHMARKS "Build the benchmarks" ON)
set(VELMOR_SANITIZE "" CACHE STRING "Sanitizer build: empty, 'address' (ASan and UBSan) or 'thread' (TSan)")
set_property(CACHE VELMOR_SANITIZE PROPERTY STRINGS "" address thread)

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  # JUCE's sources use __DATE__/__TIME__; without this sloppiness they never hit the cache.
  set(CMAKE_C_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=time_macros ${CCACHE_PROGRAM})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${CMAKE_COMMAND} -E env CCACHE_SLOPPINESS=time_macros ${CCACHE_PROGRAM})
endif()

if(VELMOR_SANITIZE STREQUAL "address")
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
  # Leaks LeakSanitizer must not report (inside Qt), for every test CTest runs.
  set(VELMOR_TEST_ENVIRONMENT "LSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/lsan.supp")
elseif(VELMOR_SANITIZE STREQUAL "thread")
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
  # Races ThreadSanitizer must not report (inside third-party code), for every test CTest runs.
  set(VELMOR_TEST_ENVIRONMENT "TSAN_OPTIONS=suppressions=${PROJECT_SOURCE_DIR}/tests/tsan.supp")
elseif(NOT VELMOR_SANITIZE STREQUAL "")
  message(FATAL_ERROR "VELMOR_SANITIZE must be empty, 'address' or 'thread'")
endif()

# Warnings apply to our own targets only (see velmor_target_defaults); third-party sources stay quiet.
set(VELMOR_WARNING_FLAGS -Wall -Wextra)
