# velmor_target_defaults(target): include roots and warnings of the project's own code.
function(velmor_target_defaults target)
  target_compile_options(${target} PRIVATE ${VELMOR_WARNING_FLAGS})
endfunction()

# velmor_add_library(name [DEPENDS targets...]): the static library of the calling folder,
# made of every C++ source directly in it. Headers are included as "velmor/..." for core
# folders and as "<folder>/..." for the product folders.
function(velmor_add_library name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;PRIVATE_DEPENDS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  file(GLOB headers CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.h")
  if(NOT sources)
    # Headers only, so far.
    add_library(${name} INTERFACE ${headers})
    target_include_directories(${name} INTERFACE "${PROJECT_SOURCE_DIR}/core" "${PROJECT_SOURCE_DIR}")
    target_link_libraries(${name} INTERFACE ${ARG_DEPENDS} ${ARG_PRIVATE_DEPENDS})
    return()
  endif()
  add_library(${name} STATIC ${sources} ${headers})
  target_include_directories(${name} PUBLIC "${PROJECT_SOURCE_DIR}/core" "${PROJECT_SOURCE_DIR}")
  target_link_libraries(${name} PUBLIC ${ARG_DEPENDS} PRIVATE ${ARG_PRIVATE_DEPENDS})
  velmor_target_defaults(${name})
endfunction()

# velmor_add_test(library [LIBS targets...]): one test program for the calling test folder,
# made of every C++ source in it, run by CTest test by test. The shared test main points
# HOME and the XDG folders at a temporary folder before any test runs.
function(velmor_add_test library)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS "${CMAKE_CURRENT_SOURCE_DIR}/*.cpp")
  set(name ${library}_tests)
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${library} ${ARG_LIBS} velmor_test_support)
  velmor_target_defaults(${name})
  set(properties TIMEOUT 300)
  if(VELMOR_TEST_ENVIRONMENT)
    list(APPEND properties ENVIRONMENT "${VELMOR_TEST_ENVIRONMENT}")
  endif()
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
endfunction()
