// Writing a render program's streams, instrument map and slot names as C++ arrays.
#include "tools/program_source.h"

#include <charconv>
#include <cmath>

namespace {

constexpr size_t PER_LINE = 12;

// The float's exact value as a hexadecimal literal, so that no decimal rounding stands between
// the text and the bits.
std::string float_literal(float value) {
    char digits[64];
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, std::fabs(value),
                                   std::chars_format::hex);
    return std::string(std::signbit(value) ? "-0x" : "0x") + std::string(digits, end) + "f";
}

template <typename Value, typename Write>
void array(std::string& out, const char* type, const char* name, const std::vector<Value>& values,
           Write write) {
    out += "constexpr std::array<" + std::string(type) + ", " + std::to_string(values.size()) +
           "> " + name + " = {{";
    for (size_t i = 0; i < values.size(); ++i) {
        out += i % PER_LINE == 0 ? "\n    " : " ";
        out += write(values[i]);
        out += ',';
    }
    out += "\n}};\n";
}

// A name as a string literal; a name holds no quote or control character (text_name_allowed),
// so only the backslash needs escaping.
std::string string_literal(const std::string& name) {
    std::string out = "\"";
    for (char c : name) {
        if (c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

} // namespace

std::string program_source(const ProgramData& data, std::string_view origin) {
    auto number = [](auto value) { return std::to_string(value); };
    std::string out;
    out += "// The embedded render program, assembled by korvex_compose from ";
    out += origin;
    out += ". Generated: do not edit.\n";
    out += "#include \"synth/embedded_render_program.h\"\n\n#include <array>\n\nnamespace {\n\n";
    array(out, "float", "FLOATS", data.floats, float_literal);
    array(out, "int32_t", "INTS", data.ints, number);
    array(out, "uint8_t", "BYTES", data.bytes, number);
    array(out, "uint8_t", "OPS", data.ops, number);
    array(out, "uint8_t", "TARGETS", data.targets, number);
    array(out, "InstrumentSlot", "INSTRUMENTS", data.instruments, [](InstrumentSlot entry) {
        std::string pair(1, '{');
        pair.append(std::to_string(entry.instrument)).append(", ");
        return pair.append(std::to_string(entry.slot)).append("}");
    });
    out += "const char* const SLOT_NAMES[SLOT_COUNT] = {";
    for (int s = 0; s < SLOT_COUNT; ++s)
        out += std::string(s == 0 ? "\n    " : ", ") + string_literal(data.slot_names[s]);
    out += "\n};\n\n} // namespace\n\n";
    out += R"(const RenderProgram& embedded_render_program() {
    static constexpr RenderProgram program = {
        static_cast<int32_t>(OPS.size()),   FLOATS.data(), static_cast<int32_t>(FLOATS.size()),
        INTS.data(),  static_cast<int32_t>(INTS.size()),  BYTES.data(),
        static_cast<int32_t>(BYTES.size()), OPS.data(),    TARGETS.data()};
    return program;
}

const ProgramData& embedded_program_data() {
    static const ProgramData data = [] {
        ProgramData d;
        d.floats.assign(FLOATS.begin(), FLOATS.end());
        d.ints.assign(INTS.begin(), INTS.end());
        d.bytes.assign(BYTES.begin(), BYTES.end());
        d.ops.assign(OPS.begin(), OPS.end());
        d.targets.assign(TARGETS.begin(), TARGETS.end());
        d.instruments.assign(INSTRUMENTS.begin(), INSTRUMENTS.end());
        for (int s = 0; s < SLOT_COUNT; s++)
            d.slot_names[s] = SLOT_NAMES[s];
        return d;
    }();
    return data;
}
)";
    return out;
}
