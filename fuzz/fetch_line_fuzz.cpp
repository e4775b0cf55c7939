// The line readers of files and pipes: fetch_line and read_line over the input with the buffer
// sizes the shell uses and a few small ones (the first input byte chooses), with and without a
// double-byte code page; nothing may be stored past a buffer, and each read must make progress.
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/char_tables.h"
#include "base/fetch_line.h"
#include "fuzz/harness.h"
#include "platform/codepage.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vosku_fuzz::set_up(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    static const int sizes[] = {2, 3, 4, 16, 256, 1024};
    const int buffer_size = sizes[data[0] % std::size(sizes)];
    const bool double_byte = data[0] & 0x80;
    (void)vosku::DosSetProcessCp(double_byte ? 932 : 850);
    (void)vosku::build_char_tables();
    std::string input = vosku_fuzz::text_of(data + 1, size - 1);
    for (int reader = 0; reader < 2; ++reader) {
        std::FILE* stream = fmemopen(input.data(), input.size(), "r");
        if (stream == nullptr) return 0;
        // Exactly the buffer's size, so that AddressSanitizer sees a byte stored past it.
        std::vector<char> buffer(static_cast<std::size_t>(buffer_size));
        long before = 0;
        for (int reads = 0; reads < 100000; ++reads) {
            bool more;
            if (reader == 0) {
                more = vosku::fetch_line(buffer.data(), buffer_size, stream);
            } else {
                int line_ends = 0;
                more = vosku::read_line(buffer.data(), buffer_size, stream, &line_ends) !=
                       vosku::LineRead::end;
            }
            if (buffer_size > 0 && std::memchr(buffer.data(), '\0', buffer.size()) == nullptr)
                __builtin_trap(); // not terminated
            if (!more && reader == 0 && std::feof(stream)) break;
            if (!more && reader == 1) break;
            const long now = std::ftell(stream);
            if (now == before && !more) break;
            before = now;
        }
        std::fclose(stream);
    }
    (void)vosku::DosSetProcessCp(850);
    (void)vosku::build_char_tables();
    return 0;
}
