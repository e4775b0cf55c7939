// The start-up banner: the product's logo and the version lines.
#include "core/banner.h"

#include <cstdio>

#include "platform/codepage.h"
#include "session/local_variables.h"
#include "session/terminal_kind.h"

namespace vosku {

namespace {

// "VOSKU" in slashes; the last line's end comes from the banner text.
const char* const ascii_logo[5] = {
    "__     __  ____    ____   _  __  _   _\n",      "\\ \\   / / / __ \\  / ___| | |/ / | | | |\n",
    " \\ \\ / / | |  | | \\___ \\ | ' /  | | | |\n", "  \\ V /  | |__| |  ___) || . \\  | |_| |\n",
    "   \\_/    \\____/  |____/ |_|\\_\\  \\___/",
};

// The same word in the box-drawing characters of code page 932 (two bytes each: 0x84 0x9F is
// the horizontal line, 0x84 0xA0 the vertical, 0x84 0xA1 to 0x84 0xA4 the corners, clockwise
// from the upper left, 0x84 0xA5 to 0x84 0xA8 the T pieces, 0x84 0xA9 the cross).
#define H "\x84\x9F"
#define V "\x84\xA0"
#define UL "\x84\xA1"
#define UR "\x84\xA2"
#define LR "\x84\xA3"
#define LL "\x84\xA4"
#define TL "\x84\xA5"
#define TR "\x84\xA7"
const char* const box_logo[5] = {
    V "    " V "  " UL H H UR "  " UL H H H "  " V "  " UL LR "  " V "    " V "\n",
    V "    " V "  " V "    " V "  " V "        " V UL LR "    " V "    " V "\n",
    V "    " V "  " V "    " V "  " LL H H UR "  " TL TR "      " V "    " V "\n",
    LL UR UL LR "  " V "    " V "        " V "  " V LL UR "    " V "    " V "\n",
    "  " LL LR "    " LL H H LR "  " H H H LR "  " V "  " LL UR "  " LL H H LR,
};
#undef H
#undef V
#undef UL
#undef UR
#undef LR
#undef LL
#undef TL
#undef TR

bool double_byte_page() {
    ULONG pages[4] = {};
    ULONG written = 0;
    if (DosQueryCp(sizeof pages, pages, &written) != 0 || written < sizeof(ULONG)) return false;
    return pages[0] == 932 || pages[0] == 942 || pages[0] == 943;
}

} // namespace

void show_banner(const LocalVariables& variables, bool argument_error) {
    // A terminal that takes no sequences (TERM dumb and the like) gets the text alone.
    const bool plain = plain_terminal(variables);
    if (!argument_error && !plain) std::fputs("\x1b[2J\x1b[1m", stdout);
    const char* const* logo = double_byte_page() ? box_logo : ascii_logo;
    for (int i = 0; i < 5; ++i)
        std::fputs(logo[i], stdout);
    std::fputs("\n"
               "     The Open Source Software     \n"
               "- Vosku -\n"
               "  A command shell for text sessions\n"
               "   Static linked version 1.62\n"
               "     compiled on May 14 2000\n"
               "\n",
               stdout);
    if (!plain) std::fputs("\x1b[0m", stdout);
}

} // namespace vosku
