// The pieces of a foreach body line: its text runs and its "$" references, found once.
#include "builtins/foreach_template.h"

#include <cctype>
#include <cstring>

#include "base/char_tables.h"

namespace vosku {

namespace {

bool name_start(unsigned char c) {
    return c < 0x80 && (std::isalpha(c) || c == '_');
}
bool name_byte(unsigned char c) {
    return c < 0x80 && (std::isalnum(c) || c == '_');
}

std::string_view span(const char* start, const char* end) {
    return {start, static_cast<std::size_t>(end - start)};
}

// Adds the bytes from `start` to `end` to the pieces, joined to a text piece just before them
// when they follow it in the line.
void add_text(std::vector<TemplatePiece>& pieces, const char* start, const char* end) {
    if (start == end) return;
    if (!pieces.empty()) {
        TemplatePiece& last = pieces.back();
        if (last.kind == TemplatePiece::Kind::text &&
            last.text.data() + last.text.size() == start) {
            last.text = span(last.text.data(), end);
            return;
        }
    }
    pieces.push_back({.kind = TemplatePiece::Kind::text, .text = span(start, end)});
}

void add_reference(std::vector<TemplatePiece>& pieces, std::string_view name,
                   std::string_view modifier, bool has_modifier) {
    pieces.push_back({.kind = TemplatePiece::Kind::reference,
                      .has_modifier = has_modifier,
                      .text = name,
                      .modifier = modifier});
}

// True when no byte below 0x80 is a lead byte: a line of such bytes is then read byte by byte.
bool low_bytes_single() {
    static constexpr unsigned char none[0x7f] = {};
    return std::memcmp(&dbcs_lead_table.entries[1 + 128], none, sizeof none) == 0;
}

bool all_low(const char* line) {
    for (const char* p = line; *p != '\0'; ++p)
        if (static_cast<unsigned char>(*p) >= 0x80) return false;
    return true;
}

} // namespace

void prepare_template(const char* line, LineTemplate& line_template) {
    const bool single = low_bytes_single();
    if (line_template.prepared && line_template.kept && single) return;
    std::vector<TemplatePiece>& pieces = line_template.pieces;
    pieces.clear();
    line_template.prepared = true;
    // Pieces found while some low byte was a lead byte hold only for this run.
    line_template.kept = single && all_low(line);
    const char* p = line;
    while (*p != '\0') {
        if (*p != '$') {
            const char* start = p;
            while (*p != '\0' && *p != '$')
                p = next_char(p);
            add_text(pieces, start, p);
            continue;
        }
        ++p;
        if (*p == '$') {
            add_text(pieces, p, p + 1);
            ++p;
            continue;
        }
        if (*p == '{' || *p == '(') {
            const char close = *p == '{' ? '}' : ')';
            const char* start = p + 1;
            const char* end = start;
            while (*end != '\0' && *end != close)
                end = next_char(end);
            if (*end == '\0') {
                pieces.push_back({.kind = TemplatePiece::Kind::missing, .close = close});
                return;
            }
            const std::string_view inside = span(start, end);
            const std::size_t colon = inside.find(':');
            if (colon == std::string_view::npos)
                add_reference(pieces, inside, {}, false);
            else
                add_reference(pieces, inside.substr(0, colon), inside.substr(colon + 1), true);
            p = end + 1;
            continue;
        }
        const char* start = p;
        if (name_start(static_cast<unsigned char>(*p))) {
            while (name_byte(static_cast<unsigned char>(*p)))
                ++p;
        }
        const std::string_view name = span(start, p);
        if (*p == ':' && name_start(static_cast<unsigned char>(p[1])) && !name.empty()) {
            const char* modifier = p + 1;
            const char* m = modifier;
            while (*m < 0x7f && *m > 0 && std::isalpha(static_cast<unsigned char>(*m)))
                ++m;
            add_reference(pieces, name, span(modifier, m), true);
            p = m;
            continue;
        }
        // A "$" before anything else names a variable with an empty name.
        add_reference(pieces, name, {}, false);
    }
}

} // namespace vosku
