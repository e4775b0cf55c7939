// Batch file substitution of %0-%9, %*, %% and %NAME%, and quoting words for a command line.
#include "cmdproc/batch.h"

namespace vosku::cmdproc {

// Expands a batch line in one pass from left to right and does not scan inserted text again, so a
// "%" inside a value or an argument stays as it is. quote_word prepares what goes in: load_batch
// quotes each argument before storing it, so that %1 reads back as one word. run_extproc uses it
// too, to build its command text.
std::string substitute_batch_line(std::string_view line, const std::vector<std::string>& args,
                                  std::string_view all_args, const VariableLookup& lookup) {
    std::string out;
    out.reserve(line.size());
    for (std::size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (c != '%' || i + 1 >= line.size()) {
            out += c;
            continue;
        }
        char n = line[i + 1];
        if (n >= '0' && n <= '9') {
            std::size_t k = static_cast<std::size_t>(n - '0');
            if (k < args.size()) out += args[k];
            ++i;
        } else if (n == '*') {
            out += all_args;
            ++i;
        } else if (n == '%') {
            out += '%';
            ++i;
        } else {
            std::size_t close = line.find('%', i + 1);
            if (close == std::string_view::npos) {
                // Only the "%" is copied; the scan goes on with the character after it.
                out += c;
                continue;
            }
            std::string_view name = line.substr(i + 1, close - i - 1);
            if (name.find_first_of(" \t") != std::string_view::npos) {
                out += c; // "50% of 100%" is text, not a variable
                continue;
            }
            if (const char* value = lookup(name)) out += value;
            // For "%PATH%" at 0, close is 5 and the loop goes on at 6.
            i = close;
        }
    }
    return out;
}

// An empty word is not plain: it becomes a pair of quotes and so keeps its place among the
// arguments. A quote inside is doubled, so a"b gives "a""b".
std::string quote_word(std::string_view word, const LeadBytes& lead) {
    // The second byte of a double-byte character is never a quote or a separator, as the line
    // parser reads it.
    bool plain = !word.empty();
    for (std::size_t i = 0; plain && i < word.size(); ++i) {
        if (lead.is_lead[static_cast<unsigned char>(word[i])] && i + 1 < word.size())
            ++i;
        else if (std::string_view(" \t\"&|<>^").find(word[i]) != std::string_view::npos)
            plain = false;
    }
    if (plain) return std::string(word);
    std::string out = "\"";
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (lead.is_lead[static_cast<unsigned char>(word[i])] && i + 1 < word.size()) {
            out += word[i];
            out += word[++i];
            continue;
        }
        if (word[i] == '"') out += '"';
        out += word[i];
    }
    out += '"';
    return out;
}

} // namespace vosku::cmdproc
