// The lines of scripts and piped input: numbered per stream, an over-long line reported once and
// skipped, an unfinished last line run.
#pragma once

#include <cstdio>

#include "base/fetch_line.h"

namespace vosku {

// Names a stream whose lines the shell runs (a script, piped input) for as long as it lives, and
// numbers the lines read from it, whoever reads them with read_script_line (the loop that runs
// them, a foreach that takes its body from the same stream).
class ScriptLines {
public:
    ScriptLines(std::FILE* stream, const char* name);
    ~ScriptLines();
    ScriptLines(const ScriptLines&) = delete;
    ScriptLines& operator=(const ScriptLines&) = delete;

    // The next line as read_line gives it, counted.
    [[nodiscard]] LineRead read(char* buffer, int size);
    // Reports the line read last as too long: "NAME: line N: Line too long.".
    void report_too_long() const;

    std::FILE* const stream;
    const char* const name;
    ScriptLines* const outer; // the one made before it, still alive

private:
    int lines_read_ = 0; // line ends read so far
    int line_ = 0;       // the number of the line read last (its first line, when joined)
};

// The next line of `stream` into `buffer` (size bytes, at most size - 2 stored), "^" joining as
// fetch_line does. A line that does not fit is reported (by the stream's ScriptLines, when it has
// one, else with the context "vosku") and skipped. False at the end of the input; the unfinished
// last line is a line.
[[nodiscard]] bool read_script_line(char* buffer, int size, std::FILE* stream);

} // namespace vosku
