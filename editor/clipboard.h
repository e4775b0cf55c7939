// Putting text of the edit line on the clipboard (the clipboard commands are in functions.h).
#pragma once

namespace vosku {

class Shell;

// Puts the n bytes of the line from index start on the clipboard, display pairs ("^" + letter)
// turned back into their control bytes. Nothing happens when the range is empty or outside the
// line, or when memory is short.
void copy_to_clipboard(Shell& editor, int start, int n);

} // namespace vosku
