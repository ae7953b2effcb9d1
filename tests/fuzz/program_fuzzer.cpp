// libFuzzer target of the render program's text form: any bytes, read as a program's text. A
// reading either fails with at most 21 error lines, each "fuzz.kvp:LINE:COLUMN: message" on
// one line without a control byte, in the order of the text, or gives a program that prints, reads
// back to the same program and prints to the same text again. Sanitizers catch the rest.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "synth/program_text.h"

namespace {

[[noreturn]] void finding(const char* what, const std::string& detail) {
    std::fprintf(stderr, "program fuzzer: %s: %s\n", what, detail.c_str());
    std::abort();
}

void check_error_lines(const std::vector<std::string>& errors) {
    if (errors.empty()) finding("a failed reading gave no error line", "");
    if (errors.size() > PROGRAM_TEXT_ERRORS_MAX + 1)
        finding("too many error lines", std::to_string(errors.size()));
    std::pair<int, int> last_place{0, 0};
    for (const std::string& line : errors) {
        if (line.rfind("fuzz.kvp:", 0) != 0) finding("an error line without its place", line);
        // Every byte of the text is shown escaped: no control byte reaches a message.
        for (char c : line)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
                finding("an error line with a control byte", line);
        // FILE:LINE:COLUMN: the line and column are numbers from 1, in the order of the text.
        size_t line_end = line.find(':', 9);
        size_t column_end = line_end == std::string::npos ? line_end : line.find(':', line_end + 1);
        std::pair<int, int> place{
            std::atoi(line.c_str() + 9),
            line_end == std::string::npos ? 0 : std::atoi(line.c_str() + line_end + 1)};
        if (column_end == std::string::npos || place.first < 1 || place.second < 1)
            finding("an error line without a line and column", line);
        if (place < last_place) finding("error lines out of the order of the text", line);
        last_place = place;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    ProgramData program;
    std::vector<std::string> errors;
    if (!program_text_parse(text, "fuzz.kvp", program, errors)) {
        check_error_lines(errors);
        if (!(program == ProgramData{})) finding("a failed reading changed the program", "");
        return 0;
    }
    if (!errors.empty()) finding("a good reading gave error lines", errors[0]);
    std::string printed, reason;
    if (!program_text_print(program, printed, reason)) finding("a read program does not print", reason);
    ProgramData again;
    if (!program_text_parse(printed, "fuzz.kvp", again, errors))
        finding("a printed program does not read back", errors[0] + "\n" + printed);
    if (!(again == program) ||
        std::memcmp(again.floats.data(), program.floats.data(), program.floats.size() * 4) != 0)
        finding("a printed program reads back different", printed);
    std::string reprinted;
    if (!program_text_print(again, reprinted, reason) || reprinted != printed)
        finding("printing is not a fixed point", printed);
    return 0;
}
