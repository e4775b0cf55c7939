// Reading scripts and piped input line by line without losing a line in silence.
#include "base/script_lines.h"

#include <cstdio>

#include "base/messages.h"

namespace vosku {

ScriptLines* ScriptChain::lines_of(std::FILE* stream) const {
    for (ScriptLines* s = innermost_; s != nullptr; s = s->outer)
        if (s->stream == stream) return s;
    return nullptr;
}

ScriptLines::ScriptLines(ScriptChain& chain, std::FILE* source, const char* script_name)
    : stream(source), name(script_name), outer(chain.innermost_), chain_(chain) {
    chain.innermost_ = this;
}

ScriptLines::~ScriptLines() {
    chain_.innermost_ = outer;
}

LineRead ScriptLines::read(char* buffer, int size) {
    line_ = lines_read_ + 1;
    return read_line(buffer, size, stream, &lines_read_);
}

void ScriptLines::report_too_long() const {
    char number[24];
    std::snprintf(number, sizeof number, "line %d", line_);
    report(msg_line_too_long, name, number);
}

bool read_script_line(const ScriptChain& chain, char* buffer, int size, std::FILE* stream) {
    ScriptLines* lines = chain.lines_of(stream);
    for (;;) {
        const LineRead read =
            lines != nullptr ? lines->read(buffer, size) : read_line(buffer, size, stream);
        if (read == LineRead::line) return true;
        if (read == LineRead::end) return false;
        if (lines != nullptr)
            lines->report_too_long();
        else
            report(msg_line_too_long, "vosku");
    }
}

} // namespace vosku
