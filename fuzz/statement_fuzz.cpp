// The statement parser over a whole line: every statement's words, redirection targets and
// separator, each word and the rest of the statement copied out in every copy mode, into a heap
// buffer and into fixed arrays (which cut), and the canonical redirections pass 3 writes.
#include <cstring>
#include <vector>

#include "base/str_buffer.h"
#include "fuzz/harness.h"
#include "statement/arglist.h"
#include "statement/redirect.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vosku_fuzz::set_up(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string line = vosku_fuzz::text_of(data, size);
    line.resize(std::strlen(line.c_str()));
    const char* position = line.c_str();
    const char* const end = position + line.size();
    for (int statements = 0; statements < 256; ++statements) {
        vosku::ArgList args(position);
        const int separator = args.parse_statement();
        for (int i = 0; i <= args.count; ++i) {
            const unsigned modes[] = {vosku::copy_plain, vosku::copy_quoted, vosku::copy_converted,
                                      vosku::copy_quoted | vosku::copy_converted};
            for (unsigned mode : modes) {
                vosku::StrBuffer word;
                vosku::copy_argument(args, i, word, mode);
                vosku::StrBuffer rest;
                vosku::copy_rest(args, i, rest, mode);
                char small[8];
                vosku::copy_argument(args, i, vosku::SmartPtr(small, sizeof small), mode);
                vosku::copy_rest(args, i, vosku::SmartPtr(small, sizeof small), mode);
            }
        }
        for (const vosku::RedirectSlot& slot : args.redirections) {
            if (slot.target == nullptr) continue;
            std::vector<char> target(static_cast<std::size_t>(slot.target_length) + 1);
            vosku::unquote_target(slot, target.data());
        }
        try {
            vosku::StrBuffer canonical;
            vosku::append_redirections(args, canonical);
        } catch (const vosku::Noclobber&) {}
        if (separator < 0 || args.separator == vosku::sep_end || args.next == nullptr) break;
        if (args.next <= position || args.next > end) __builtin_trap(); // no progress, or past
        position = args.next;
    }
    return 0;
}
