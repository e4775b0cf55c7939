// The shell's reading of redirection targets, and targets written into rewritten lines.
#include "base/redirect_target.h"

#include "base/char_tables.h"
#include "base/options.h"
#include "base/str_buffer.h"

namespace vosku {

RedirectTarget read_shell_target(std::string_view text) {
    return read_redirect_target(
        text, [](unsigned char byte) { return is_lead_byte(byte); },
        shell_options.single_quote != 0);
}

void append_redirect_target(StrBuffer& out, std::string_view text, const RedirectTarget& target) {
    if (target.kept == 0 && target.open_quote == 0) {
        out.append("\"\"");
        return;
    }
    out.append(text.data(), static_cast<int>(target.kept));
    if (target.open_quote != 0) out.append(target.open_quote);
}

} // namespace vosku
