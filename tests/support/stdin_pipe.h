// Standard input from a pipe holding given bytes, for code that reads the keyboard.
#pragma once

#include <string>

namespace vosku::test_support {

// While it lives, descriptor 0 can be replaced by the reading end of a pipe that holds some
// bytes and then ends; afterwards the process's own standard input comes back.
class StdinPipe {
public:
    StdinPipe();
    ~StdinPipe();
    StdinPipe(const StdinPipe&) = delete;
    StdinPipe& operator=(const StdinPipe&) = delete;

    // The next reads of standard input get `bytes`, then end of input. At most 64 KiB.
    void feed(const std::string& bytes);

private:
    int saved_ = -1;
};

} // namespace vosku::test_support
