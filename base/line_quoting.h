// Names put into a command line by the shell itself (completion, the alias "+" forms, the values
// foreach gives its variable from a wildcard), written so that the passes and cmd.exe read each
// back as one word with the name's own text, whatever bytes it holds: a name is put in double
// quotes when the line grammar would read any of its characters, and inside double quotes only
// the double quote itself (and a back-quote while back-quotes are substituted) still acts, so
// those are doubled there.
#pragma once

#include <string>
#include <string_view>

namespace vosku {

// True when the name must stand in double quotes: it holds a blank or a character the line
// grammar reads (& | < > ^ ( ) % ! ; " ' `), or begins with a form the variable pass rewrites
// ("~", a run of three dots) or that drops a line ("#", "@").
bool needs_quotes(std::string_view name);

// True when a double quote is open at the end of the text, quotes and carets read as the
// statement parser and cmd.exe read them: a name written there stands inside quotes.
bool leaves_quote_open(std::string_view text);

// The name as it is written between double quotes: each double quote doubled (read there as one
// quote of the text), and each back-quote doubled while the back-quote pass runs.
std::string inside_quotes(std::string_view name);

// The name for a place in a command line: inside double quotes as inside_quotes writes it;
// outside, enclosed in double quotes when it needs them, else as it is. (A name of double quotes
// alone has no form inside quotes: there every two quotes in a row are one for the shell.)
std::string name_for_line(std::string_view name, bool in_quotes);

} // namespace vosku
