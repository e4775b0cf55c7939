// Text that cmd.exe writes for the user and reads from the host, through the one conversion
// point between the host encoding and the process code page.
#include "cmdproc/output.h"

#include "platform/transcode.h"

namespace vosku::cmdproc {

void put_text(std::string_view text, std::FILE* stream) {
    std::string storage;
    std::string_view host = text_to_host(text, storage);
    std::fwrite(host.data(), 1, host.size(), stream);
}

std::string from_host(std::string text) {
    std::string storage;
    std::string_view converted = text_from_host(text, storage);
    if (converted.data() == text.data()) return text;
    return storage;
}

std::string to_host_text(std::string text) {
    std::string storage;
    std::string_view converted = text_to_host(text, storage);
    if (converted.data() == text.data()) return text;
    return storage;
}

} // namespace vosku::cmdproc
