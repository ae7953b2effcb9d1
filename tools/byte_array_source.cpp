// Writing bytes as the initialiser of a C++ array, 24 decimal values to a line.
#include "tools/byte_array_source.h"

std::string byte_array_source(const std::vector<uint8_t>& bytes, std::string_view origin) {
    constexpr size_t PER_LINE = 24;
    std::string out;
    out.reserve(bytes.size() * 4 + 256);
    out += "// The embedded module, compiled by korvex_compose from ";
    out += origin;
    out += ". Generated: do not edit.\n";
    out += "#include \"data/embedded_module.h\"\n\n";
    // An empty array is not allowed: keep one byte, which the size says is not part of it.
    size_t array_size = bytes.empty() ? 1 : bytes.size();
    out += "const uint8_t embedded_module[" + std::to_string(array_size) + "] = {";
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (i % PER_LINE == 0) out += "\n   ";
        out += ' ';
        out += std::to_string(bytes[i]);
        out += ',';
    }
    if (bytes.empty()) out += "0";
    out += "\n};\n";
    out += "const int32_t embedded_module_size = " + std::to_string(bytes.size()) + ";\n";
    return out;
}
