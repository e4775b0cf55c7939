// Wildcard words of a Linux program's command line turned into the names they match.
#pragma once

#include "cmdproc/line_parser.h"

#include <string>
#include <vector>

namespace vosku::cmdproc {

// True when `name` matches `pattern`: "*" any sequence, "?" one character (a double-byte
// character counts as one and is compared exactly), ASCII letters compared without case.
bool name_matches(const char* pattern, const char* name, const LeadBytes& lead);

// Appends to `out`, sorted byte-wise, the directory part of `word` followed by each name in that
// directory that matches the last component of `word`. Names beginning with "." match only a
// pattern beginning with "."; "." and ".." never. False, with `out` untouched, when the word has
// no wildcard in its last component or nothing matches: the word is then passed as it is.
bool expand_wildcard_word(const std::string& word, const LeadBytes& lead,
                          std::vector<std::string>& out);

} // namespace vosku::cmdproc
