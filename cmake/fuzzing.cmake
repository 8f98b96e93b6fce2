# Fuzz targets: tests/fuzz/target_*.cpp hold one function per reader of outside data. The unit
# tests replay the committed corpus and every input that once broke a reader through them
# (tests/test_fuzz_corpus.cpp); with RALLORA_FUZZ each also becomes a libFuzzer program
# fuzz_<name> (`make fuzz`).
file(GLOB FUZZ_TARGET_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/fuzz/target_*.cpp)
set(FUZZ_SOURCES ${CMAKE_SOURCE_DIR}/tests/fuzz/fuzzsupport.cpp ${FUZZ_TARGET_SOURCES}
  # The readers of the asset generator's descriptions, and the track shape every circuit
  # description becomes.
  ${CMAKE_SOURCE_DIR}/tools/assetgen/sounds/tune.cpp
  ${CMAKE_SOURCE_DIR}/tools/assetgen/circuits/circuitdata.cpp
  ${CMAKE_SOURCE_DIR}/tools/assetgen/circuits/trackshape.cpp)
set(FUZZ_INCLUDES ${CMAKE_SOURCE_DIR}/tests/fuzz ${CMAKE_SOURCE_DIR}/tools/assetgen
  ${CMAKE_SOURCE_DIR}/tools/assetgen/sounds)

# The unit tests already build the tune reader with the rest of the sound generator.
set(FUZZ_SOURCES_FOR_TESTS ${FUZZ_SOURCES})
list(REMOVE_ITEM FUZZ_SOURCES_FOR_TESTS ${CMAKE_SOURCE_DIR}/tools/assetgen/sounds/tune.cpp)
target_sources(rallora_tests PRIVATE ${FUZZ_SOURCES_FOR_TESTS})
target_include_directories(rallora_tests PRIVATE ${FUZZ_INCLUDES})

if(RALLORA_FUZZ)
  add_library(rallora_fuzz_targets STATIC ${FUZZ_SOURCES})
  target_include_directories(rallora_fuzz_targets PUBLIC ${FUZZ_INCLUDES})
  target_link_libraries(rallora_fuzz_targets PUBLIC rallora_core)
  # name of the program and corpus folder, function of tests/fuzz/fuzztargets.h
  set(FUZZERS settings:settingsFile course_lands:courseLands course_objects:courseObjects
    guidance_cache:guidanceCache tune:tune circuit:circuitDescription replay:replayFile
    packet:networkMessage)
  add_custom_target(fuzzers)
  foreach(fuzzer ${FUZZERS})
    string(REPLACE ":" ";" fuzzer_fields ${fuzzer})
    list(GET fuzzer_fields 0 name)
    list(GET fuzzer_fields 1 function)
    add_executable(fuzz_${name} ${CMAKE_SOURCE_DIR}/tests/fuzz/fuzzmain.cpp)
    target_compile_definitions(fuzz_${name} PRIVATE RALLORA_FUZZ_TARGET=fuzz::${function})
    target_link_libraries(fuzz_${name} PRIVATE rallora_fuzz_targets)
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    add_dependencies(fuzzers fuzz_${name})
  endforeach()
endif()
