// cmd.exe's line grammar: a line parsed as handed over with /C and as a batch-file line, with the
// lead bytes of a double-byte code page or of none (the first input byte chooses), and every
// parsed word re-quoted for a command line must parse back as the same word.
#include <string_view>

#include "cmdproc/batch.h"
#include "cmdproc/line_parser.h"
#include "fuzz/harness.h"

using namespace vosku::cmdproc;

namespace {

LeadBytes lead_bytes(bool double_byte) {
    LeadBytes lead;
    if (double_byte) {
        // Code page 932's ranges.
        for (int b = 0x81; b <= 0x9F; ++b)
            lead.is_lead[b] = true;
        for (int b = 0xE0; b <= 0xFC; ++b)
            lead.is_lead[b] = true;
    }
    return lead;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vosku_fuzz::set_up(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const LeadBytes lead = lead_bytes(data[0] & 1);
    const std::string text = vosku_fuzz::text_of(data + 1, size - 1);
    const std::string_view line = text;
    for (LineSource source : {LineSource::command_line, LineSource::batch_file}) {
        ParsedLine parsed = parse_line(line, lead, source);
        if (source != LineSource::command_line) continue;
        for (const Statement& statement : parsed.statements) {
            for (const Command& command : statement.pipeline) {
                if (command.name_end > command.text.size()) __builtin_trap();
                for (const Word& word : command.words) {
                    // Only words that hold no zero byte can stand on a command line.
                    if (word.text.empty() || word.text.find('\0') != std::string::npos) continue;
                    if (lead.is_lead[static_cast<unsigned char>(word.text.back())]) continue;
                    const std::string quoted = quote_word(word.text, lead);
                    ParsedLine again = parse_line("x " + quoted, lead, LineSource::command_line);
                    if (again.error != ParseError::none || again.statements.size() != 1 ||
                        again.statements[0].pipeline.size() != 1 ||
                        again.statements[0].pipeline[0].words.size() != 2 ||
                        again.statements[0].pipeline[0].words[1].text != word.text)
                        __builtin_trap();
                }
            }
        }
    }
    return 0;
}
