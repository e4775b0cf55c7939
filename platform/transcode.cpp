// The conversion point between host text and shell text: bytes pass unchanged for now.
#include "platform/transcode.h"

namespace vosku {

void text_from_host(const char* text, std::size_t length, std::string& out) {
    out.assign(text, length);
}

void text_to_host(const char* text, std::size_t length, std::string& out) {
    out.assign(text, length);
}

bool transcoding_active() {
    return false;
}

} // namespace vosku
