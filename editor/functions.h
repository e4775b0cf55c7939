// The editor commands and the table of function names through which bindkey reaches them.
#pragma once

#include <span>

namespace vosku {

class Shell;

// An editor command: an operation of the editor without arguments returning a result code.
using EditorCommand = int (*)(Shell&);

struct FunctionName {
    const char* name;
    EditorCommand command;
};

// The 41 function names, sorted by name (copy, cut and paste occur twice).
std::span<const FunctionName> function_names();

// Binary search of the function names, ignoring ASCII letter case; nullptr when not found.
const FunctionName* function_by_name(const char* name);

// The commands. Names that denote the same command share one function (newline is accept_line,
// up_history previous_history, down_history next_history, complete_first complete2), so a
// binding's target can be compared with these. abort_line and swapchars have no name entry.
namespace ed {
int accept_line(Shell&);
int backward_char(Shell&);
int backward_delete_char(Shell&);
int backward_word(Shell&);
int beginning_of_line(Shell&);
int bye(Shell&);
int clear_screen(Shell&);
int complete(Shell&);
int complete2(Shell&);
int complete_to_fullpath(Shell&);
int complete_to_url(Shell&);
int copy(Shell&);
int cut(Shell&);
int delete_char(Shell&);
int delete_char_or_list(Shell&);
int end_of_line(Shell&);
int flip_overwrite(Shell&);
int forward_char(Shell&);
int forward_word(Shell&);
int i_search(Shell&);
int keyname(Shell&);
int kill_line(Shell&);
int kill_top_of_line(Shell&);
int kill_whole_line(Shell&);
int mark(Shell&);
int next_history(Shell&);
int paste(Shell&);
int paste_test(Shell&);
int previous_history(Shell&);
int quoted_insert(Shell&);
int rev_i_search(Shell&);
int self_insert(Shell&);
int vz_next_history(Shell&);
int vz_prev_history(Shell&);
int abort_line(Shell&); // returns -2
int swapchars(Shell&);  // transpose
} // namespace ed

} // namespace vosku
