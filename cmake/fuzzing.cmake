# libFuzzer targets: one executable per fuzz/*_fuzz.cpp, built only with
# -DKESTRANE_FUZZ=ON and clang (libFuzzer is part of clang's runtime).
#
# The targets link their own copy of the subsystem and host sources, compiled
# with coverage instrumentation (-fsanitize=fuzzer-no-link), so that kestrane
# and kestrane-board in the same build stay ordinary programs. Fuzz targets
# always run under AddressSanitizer and UndefinedBehaviorSanitizer, whether
# KESTRANE_SANITIZE is on or not.

option(KESTRANE_FUZZ "Build the libFuzzer targets (clang only)" OFF)

if(KESTRANE_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(WARNING "KESTRANE_FUZZ needs clang (configure with CC=clang CXX=clang++); "
                    "the fuzz targets are not built with ${CMAKE_CXX_COMPILER_ID}.")
  else()
    set(kestrane_fuzz_sanitizers "")
    if(NOT KESTRANE_SANITIZE)
      set(kestrane_fuzz_sanitizers -fsanitize=address,undefined -fno-sanitize-recover=all -fno-omit-frame-pointer)
    endif()

    set(subject_sources "")
    set(subject_links "")
    foreach(layer IN LISTS KESTRANE_PRODUCT_LAYERS)
      get_property(sources GLOBAL PROPERTY kestrane_${layer}_sources)
      get_property(links GLOBAL PROPERTY kestrane_${layer}_links)
      list(APPEND subject_sources ${sources})
      list(APPEND subject_links ${links})
    endforeach()
    add_library(kestrane_fuzz_subject STATIC ${subject_sources})
    target_include_directories(kestrane_fuzz_subject PUBLIC ${subject_links})
    target_compile_options(kestrane_fuzz_subject PRIVATE -fsanitize=fuzzer-no-link ${kestrane_fuzz_sanitizers})

    # The stand-ins of the unit tests that a target may run the program's
    # parts on (the fake file system, the differential sheet harness); they
    # use no gtest.
    add_library(kestrane_fuzz_testkit STATIC
      ${CMAKE_CURRENT_SOURCE_DIR}/tests/testkit/fake_file_system.cpp
      ${CMAKE_CURRENT_SOURCE_DIR}/tests/testkit/fakes.cpp
      ${CMAKE_CURRENT_SOURCE_DIR}/tests/testkit/file_fault_names.cpp
      ${CMAKE_CURRENT_SOURCE_DIR}/tests/testkit/sheet_differential.cpp)
    target_include_directories(kestrane_fuzz_testkit PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/tests)
    target_link_libraries(kestrane_fuzz_testkit PUBLIC kestrane_fuzz_subject)
    target_compile_options(kestrane_fuzz_testkit PRIVATE -fsanitize=fuzzer-no-link ${kestrane_fuzz_sanitizers})

    file(GLOB kestrane_fuzz_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/*_fuzz.cpp)
    add_custom_target(fuzzers)
    foreach(source IN LISTS kestrane_fuzz_sources)
      get_filename_component(name ${source} NAME_WE)
      add_executable(${name} ${source})
      target_link_libraries(${name} PRIVATE kestrane_fuzz_testkit kestrane_fuzz_subject)
      target_compile_options(${name} PRIVATE -fsanitize=fuzzer ${kestrane_fuzz_sanitizers})
      target_link_options(${name} PRIVATE -fsanitize=fuzzer ${kestrane_fuzz_sanitizers})
      add_dependencies(fuzzers ${name})
    endforeach()
  endif()
endif()
