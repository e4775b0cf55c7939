// The lines of scripts and piped input: numbered per stream, an over-long line reported once and
// skipped, an unfinished last line run.
#pragma once

#include <cstdio>

#include "base/fetch_line.h"

namespace vosku {

class ScriptLines;

// The readers of scripts and piped input alive in a session, the one made last first: what
// read_script_line asks to learn the name and the line count of a stream.
class ScriptChain {
public:
    ScriptChain() = default;
    ScriptChain(const ScriptChain&) = delete;
    ScriptChain& operator=(const ScriptChain&) = delete;

    // The reader of `stream` made last and still alive; null when it has none.
    ScriptLines* lines_of(std::FILE* stream) const;

private:
    friend class ScriptLines;
    ScriptLines* innermost_ = nullptr;
};

// Names a stream whose lines the shell runs (a script, piped input) for as long as it lives, and
// numbers the lines read from it, whoever reads them with read_script_line (the loop that runs
// them, a foreach that takes its body from the same stream).
class ScriptLines {
public:
    // Joins `chain` until it is destroyed (readers end in the reverse order of their making).
    ScriptLines(ScriptChain& chain, std::FILE* stream, const char* name);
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
    ScriptChain& chain_;
    int lines_read_ = 0; // line ends read so far
    int line_ = 0;       // the number of the line read last (its first line, when joined)
};

// The next line of `stream` into `buffer` (size bytes, at most size - 2 stored), "^" joining as
// fetch_line does. A line that does not fit is reported (by the stream's ScriptLines in `chain`,
// when it has one, else with the context "vosku") and skipped. False at the end of the input;
// the unfinished last line is a line.
[[nodiscard]] bool read_script_line(const ScriptChain& chain, char* buffer, int size,
                                    std::FILE* stream);

} // namespace vosku
