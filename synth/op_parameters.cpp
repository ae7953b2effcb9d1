// The text form's reading of the op table: which parameters an op byte takes, and the keywords
// that name the ops.
#include "synth/op_parameters.h"

#include "synth/op_table.h"

#include <algorithm>

bool op_parameter_taken(uint8_t op_byte, const OpParameter& parameter) {
    // op_describe already gives a byte outside the rows its op index's counts, so the same
    // comparison serves both cases. Int and curve parameters are never cut.
    OpDescription op = op_describe(op_byte);
    if (parameter.place == ParameterPlace::float_param) return parameter.index < op.float_count;
    if (parameter.place == ParameterPlace::byte_param) return parameter.index < op.byte_count;
    return true;
}

std::string op_keyword(uint8_t op_byte) {
    if (!op_has_row(op_byte)) {
        const char* digits = "0123456789abcdef";
        // The high nibble comes first, and the terminating 0 ends the string that the return
        // builds, e.g. "0x0a".
        const char hex[5] = {'0', 'x', digits[op_byte >> 4], digits[op_byte & 15], 0};
        return hex;
    }
    std::string keyword = op_text(op_byte).name;
    std::replace(keyword.begin(), keyword.end(), ' ', '-');
    return keyword;
}

bool op_byte_of_keyword(std::string_view keyword, uint8_t& op_byte) {
    for (size_t row = 0; row < OP_TABLE.size(); row++) {
        std::string_view name = OP_TEXT[row].name;
        // Each name is compared in place with its spaces read as '-', so no keyword string is
        // built per row. The rows are tried in index order, the first match wins, and case must
        // match exactly.
        bool same = name.size() == keyword.size();
        for (size_t i = 0; same && i < name.size(); i++)
            same = keyword[i] == (name[i] == ' ' ? '-' : name[i]);
        if (same) {
            op_byte = OP_TABLE[row].op_byte;
            return true;
        }
    }
    return false;
}
