// Parsing of korvex's options.
#include "driver/command_line.h"

#include <string_view>

namespace {

CommandLine invalid(std::string error) {
    CommandLine line;
    line.valid = false;
    line.error = std::move(error);
    return line;
}

} // namespace

CommandLine command_line_parse(int argc, const char* const* argv) {
    CommandLine line;
    for (int i = 1; i < argc; i++) {
        std::string_view arg = argv[i];
        if (arg == "--dump-slots") {
            if (i + 1 >= argc) return invalid("option --dump-slots needs a folder");
            line.dump_slots_dir = argv[++i];
            if (line.dump_slots_dir.empty()) return invalid("option --dump-slots needs a folder");
        } else {
            return invalid("unknown option '" + std::string(arg) + "'");
        }
    }
    return line;
}
