// The libFuzzer entry of one fuzz target; RALLORA_FUZZ_TARGET names its function (see
// cmake/fuzzing.cmake). A broken promise is reported like a crash, so that libFuzzer keeps the
// input that showed it.
#include <SFML/System/Err.hpp>

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "fuzztargets.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The readers say what is wrong with each broken input on the error stream; millions of
    // such lines would only hide the fuzzer's own.
    std::cerr.rdbuf(nullptr);
    sf::err().rdbuf(nullptr);
    fuzz::scratchFolder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string broken = RALLORA_FUZZ_TARGET(data, size);
    if (!broken.empty()) {
        std::fprintf(stderr, "broken promise: %s\n", broken.c_str());
        std::abort();
    }
    return 0;
}
