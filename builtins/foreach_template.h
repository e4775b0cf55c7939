// A foreach body line with its "$" references found once for the whole loop, so that each
// iteration substitutes it from the pieces instead of scanning the line again.
#pragma once

#include <string_view>
#include <vector>

namespace vosku {

// One piece of a body line, in line order.
struct TemplatePiece {
    enum class Kind : unsigned char {
        text,      // bytes copied as they stand ("$$" gives one "$")
        reference, // a variable: `name`, and a modifier when `has_modifier`
        missing,   // "${" or "$(" without its closing bracket: the substitution fails here
    };
    Kind kind = Kind::text;
    bool has_modifier = false;
    char close = '\0'; // the bracket a `missing` piece lacks
    std::string_view text = {}; // `text`: the bytes; `reference`: the name
    std::string_view modifier = {};
};

// A line's pieces; they point into the line, which outlives them. The scan steps over
// double-byte characters as the lead-byte table says, and the body may change the table (chcp):
// pieces are kept only for a line of bytes below 0x80, and used again while no such byte is a
// lead byte (as under every code page); a line with other bytes is scanned each time it runs.
struct LineTemplate {
    std::vector<TemplatePiece> pieces;
    bool prepared = false;
    bool kept = false; // the line's bytes are all below 0x80: the pieces may be used again
};

// Finds the pieces of `line` (references as foreach reads them: "$$", "${NAME}", "$(NAME)",
// "$NAME", each with an optional ":" modifier) unless `line_template` holds them already and
// the lead-byte table cannot have changed them.
void prepare_template(const char* line, LineTemplate& line_template);

// Substitutes a prepared line into `out` (a StrBuffer or anything with append(data, length)):
// `reference(name, modifier, has_modifier, out)` appends a variable's value and returns false
// to stop; `missing(close)` reports a lacking bracket. False when the substitution stopped.
template <class Out, class Reference, class Missing>
bool substitute_template(const LineTemplate& line_template, Out& out, Reference reference,
                         Missing missing) {
    for (const TemplatePiece& piece : line_template.pieces) {
        switch (piece.kind) {
        case TemplatePiece::Kind::text:
            out.append(piece.text.data(), static_cast<int>(piece.text.size()));
            break;
        case TemplatePiece::Kind::reference:
            if (!reference(piece.text, piece.modifier, piece.has_modifier, out)) return false;
            break;
        case TemplatePiece::Kind::missing:
            missing(piece.close);
            return false;
        }
    }
    return true;
}

} // namespace vosku
