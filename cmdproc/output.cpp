// Text that cmd.exe writes for the user and reads from the host, through the one conversion
// point between the host encoding and the process code page.
#include "cmdproc/output.h"

#include "platform/transcode.h"

namespace vosku::cmdproc {

void put_text(std::string_view text, std::FILE* stream) {
    if (!transcoding_active()) {
        std::fwrite(text.data(), 1, text.size(), stream);
        return;
    }
    std::string converted;
    text_to_host(text.data(), text.size(), converted);
    std::fwrite(converted.data(), 1, converted.size(), stream);
}

std::string from_host(std::string text) {
    if (!transcoding_active()) return text;
    std::string converted;
    text_from_host(text.data(), text.size(), converted);
    return converted;
}

std::string to_host_text(std::string text) {
    if (!transcoding_active()) return text;
    std::string converted;
    text_to_host(text.data(), text.size(), converted);
    return converted;
}

} // namespace vosku::cmdproc
