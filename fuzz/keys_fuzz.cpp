// The key decoder and the editor on it: the input's bytes arrive as typed at the terminal. The
// first byte chooses what reads them: the decoder alone (get_key until the keys run out, with or
// without esc_key_sequences), or the line editor reading command lines in one of the key sets.
#include <cstdio>
#include <span>

#include "base/options.h"
#include "editor/keys.h"
#include "editor/keysets.h"
#include "editor/shell.h"
#include "fuzz/harness.h"
#include "platform/keyboard.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vosku_fuzz::set_up(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const unsigned choice = data[0];
    vosku::shell_options.esc_key_sequences = (choice & 1) ? 1 : 0;
    vosku::kbd_push_bytes(data + 1, static_cast<int>(size - 1));
    if ((choice & 2) == 0) {
        // At most one key per byte, plus the scan code of each extended key.
        for (std::size_t keys = 0; keys <= 2 * size; ++keys)
            if (vosku::get_key() < 0) break;
    } else {
        const std::span<const vosku::Keyset> sets = vosku::keysets();
        const vosku::Keyset& set = sets[(choice >> 2) % sets.size()];
        (void)vosku::install_keyset(set.name);
        vosku::Shell shell(vosku_fuzz::session(), stdout);
        if (shell.ok()) {
            for (int lines = 0; lines < 64; ++lines) {
                vosku::HeapString line;
                const int result = shell.read_command("fuzz> ", ">", &line);
                if (result == vosku::EDIT_EOF) break;
            }
        }
        (void)vosku::install_keyset("vosku");
    }
    // Whatever the decoder still holds is drained, so the next input starts afresh.
    while (vosku::get_key() >= 0) {}
    vosku_fuzz::reset_session();
    return 0;
}
