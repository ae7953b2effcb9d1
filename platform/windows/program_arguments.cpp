// The command line on Windows: the wide command line split as the C runtime splits it, each
// argument turned into UTF-8, so that a file name outside the ANSI code page arrives intact.
#include "platform/program_arguments.h"

#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

namespace {

bool utf8(const wchar_t* text, std::string& converted) {
    int length = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    if (length <= 0) return false;
    converted.assign(static_cast<size_t>(length), '\0');
    if (WideCharToMultiByte(CP_UTF8, 0, text, -1, converted.data(), length, nullptr, nullptr) !=
        length)
        return false;
    converted.pop_back(); // the terminating NUL
    return true;
}

bool wide_command_line(std::vector<std::string>& texts) {
    int count = 0;
    wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (wide == nullptr) return false;
    bool converted = true;
    texts.resize(static_cast<size_t>(count));
    for (int i = 0; i < count && converted; i++)
        converted = utf8(wide[i], texts[static_cast<size_t>(i)]);
    LocalFree(wide);
    return converted;
}

} // namespace

ProgramArguments program_arguments(int argc, char** argv) {
    ProgramArguments arguments;
    // Should the wide command line fail, argv (in the ANSI code page) is still better than none.
    if (!wide_command_line(arguments.texts)) arguments.texts.assign(argv, argv + argc);
    for (const std::string& text : arguments.texts)
        arguments.pointers.push_back(text.c_str());
    return arguments;
}
