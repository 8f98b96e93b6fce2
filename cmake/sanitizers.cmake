# Sanitizer builds, each in a build folder of its own (see the Makefile):
#   -DRALLORA_SANITIZE=address  AddressSanitizer, LeakSanitizer and UndefinedBehaviorSanitizer,
#                               with the standard library's own bounds checks
#   -DRALLORA_SANITIZE=thread   ThreadSanitizer
# Every report is fatal: a sanitized run either finds nothing or fails.
set(RALLORA_SANITIZE "" CACHE STRING "Sanitizer build: empty, address or thread")
set_property(CACHE RALLORA_SANITIZE PROPERTY STRINGS "" address thread)

if(RALLORA_SANITIZE STREQUAL "address")
  # float-cast-overflow is not part of "undefined" in every compiler; a float turned into an
  # integer it does not fit is a real fault in a game that works in floats.
  set(RALLORA_SANITIZER_FLAGS -fsanitize=address,undefined,float-cast-overflow)
  # std::array, std::vector and std::string check their indices too: ASan cannot see an index
  # that runs from one row of a grid into the next inside the same object.
  add_compile_definitions(_GLIBCXX_ASSERTIONS)
elseif(RALLORA_SANITIZE STREQUAL "thread")
  set(RALLORA_SANITIZER_FLAGS -fsanitize=thread)
elseif(NOT RALLORA_SANITIZE STREQUAL "")
  message(FATAL_ERROR "RALLORA_SANITIZE must be empty, address or thread, not '${RALLORA_SANITIZE}'")
endif()

if(RALLORA_SANITIZER_FLAGS)
  add_compile_options(${RALLORA_SANITIZER_FLAGS} -fno-sanitize-recover=all
                      -fno-omit-frame-pointer -g)
  add_link_options(${RALLORA_SANITIZER_FLAGS})
endif()

# The fuzz targets of tests/fuzz (see cmake/fuzzing.cmake) need clang's libFuzzer. Everything is
# built with its coverage instrumentation and with AddressSanitizer and UndefinedBehaviorSanitizer,
# so that a fuzzer stops at the first memory error or undefined operation.
option(RALLORA_FUZZ "Build the libFuzzer targets (needs clang)" OFF)
if(RALLORA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "RALLORA_FUZZ needs clang: configure with -DCMAKE_CXX_COMPILER=clang++")
  endif()
  if(RALLORA_SANITIZER_FLAGS)
    message(FATAL_ERROR "RALLORA_FUZZ brings its own sanitizers; leave RALLORA_SANITIZE empty")
  endif()
  set(RALLORA_FUZZ_SANITIZERS -fsanitize=address,undefined,float-cast-overflow)
  add_compile_options(-fsanitize=fuzzer-no-link ${RALLORA_FUZZ_SANITIZERS}
                      -fno-sanitize-recover=all -fno-omit-frame-pointer -g)
  add_link_options(${RALLORA_FUZZ_SANITIZERS})
endif()
