// The numbered messages' override table, loaded from message files, and report().
#include "base/messages.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>

#include "base/fetch_line.h"
#include "base/str_buffer.h"
#include "base/visible_text.h"
#include "platform/files.h"
#include "platform/state_registry.h"

namespace vosku {

namespace {

// Heap copies loaded from message files; null: the built-in text holds. The process's catalogue,
// which every folder reports through.
HeapString overrides[message_count];

void reset_messages() {
    for (HeapString& text : overrides)
        text.reset();
}

// The codes whose text differs from the built-in one.
std::string describe_messages() {
    std::string out;
    for (int code = 0; code < message_count; ++code)
        if (overrides[code] && std::strcmp(overrides[code].get(), builtin_messages[code]) != 0)
            out += std::to_string(code) + " ";
    return out;
}

const StateRecord messages_record("base/messages", StateScope::program, reset_messages,
                                  describe_messages);

} // namespace

const char* message_text(MessageCode code) {
    if (code < 0 || code >= message_count) return "";
    return overrides[code] ? overrides[code].get() : builtin_messages[code];
}

void report_list(MessageCode code, const char* const* contexts) {
    // What was written before the failure shows before its message, also where the errors go
    // with the output into a file or a pipe ("2>&1").
    std::fflush(nullptr);
    // The contexts quote what the user gave (names, arguments): on a terminal their control
    // characters show as "?". The message texts are the shell's own or the user's message file.
    const bool terminal = shows_on_terminal(stderr);
    if (contexts != nullptr)
        for (; *contexts != nullptr; ++contexts) {
            if (terminal)
                put_visible(stderr, *contexts, std::strlen(*contexts));
            else
                std::fputs(*contexts, stderr);
            std::fputs(": ", stderr);
        }
    std::fprintf(stderr, "%s\n", message_text(code));
}

void set_message(int code, const char* text) {
    if (code < 0 || code >= message_count || text == nullptr) return;
    std::size_t size = std::strlen(text) + 1;
    HeapString copy(static_cast<char*>(std::malloc(size)));
    if (!copy) return; // the previous text stays
    std::memcpy(copy.get(), text, size);
    overrides[code] = std::move(copy);
}

int load_messages(const char* path) {
    if (path == nullptr) return -1;
    std::FILE* file = sys_fopen(path, "r");
    if (file == nullptr) return -1;
    char line[256];
    int taken = 0;
    while (fetch_line(line, sizeof line, file)) {
        if (line[0] == '#' || line[0] == '\0') continue;
        set_message(taken++, line);
    }
    sys_fclose(file);
    return taken;
}

} // namespace vosku
