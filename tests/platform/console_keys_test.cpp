// The Win32 console's key events read as the codes of platform/console.h, and the command line
// reaches the program as UTF-8, split as the C runtime splits it.
#include "platform/console.h"
#include "platform/program_arguments.h"
#include "platform/windows/console_keys.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct KeyCase {
    const char* name;
    bool down;
    WORD virtual_key;
    wchar_t character;
    DWORD control_keys;
    int code;
};

KEY_EVENT_RECORD key_event(const KeyCase& key) {
    KEY_EVENT_RECORD event = {};
    event.bKeyDown = key.down;
    event.wRepeatCount = 1;
    event.wVirtualKeyCode = key.virtual_key;
    event.uChar.UnicodeChar = key.character;
    event.dwControlKeyState = key.control_keys;
    return event;
}

TEST(ConsoleKeyCode, KeyEventsReadAsTheirCodes) {
    const KeyCase cases[] = {
        {"escape", true, VK_ESCAPE, 27, 0, KEY_ESCAPE},
        {"up", true, VK_UP, 0, 0, KEY_UP},
        {"down", true, VK_DOWN, 0, 0, KEY_DOWN},
        {"right", true, VK_RIGHT, 0, 0, KEY_RIGHT},
        {"left", true, VK_LEFT, 0, 0, KEY_LEFT},
        {"arrow with the extended-key flag", true, VK_LEFT, 0, ENHANCED_KEY, KEY_LEFT},
        {"letter", true, 'Q', L'q', 0, 'q'},
        {"shifted letter", true, 'Q', L'Q', SHIFT_PRESSED, 'Q'},
        {"space", true, VK_SPACE, L' ', 0, ' '},
        {"digit on the number pad", true, VK_NUMPAD8, L'8', NUMLOCK_ON, '8'},
        {"plus on the number pad", true, VK_ADD, L'+', 0, '+'},
        {"Latin-1 letter", true, VK_OEM_7, L'\u00e9', 0, 0xE9},
        {"letter released", false, 'Q', L'q', 0, 0},
        {"escape released", false, VK_ESCAPE, 27, 0, 0},
        {"arrow released", false, VK_UP, 0, 0, 0},
        {"shift alone", true, VK_SHIFT, 0, SHIFT_PRESSED, 0},
        {"control alone", true, VK_CONTROL, 0, LEFT_CTRL_PRESSED, 0},
        {"function key", true, VK_F1, 0, 0, 0},
        // Above a byte a character would read as a cursor key's code (U+0100 as KEY_UP).
        {"character U+0100", true, 'A', L'\u0100', 0, 0},
        {"euro sign", true, 'E', L'\u20ac', RIGHT_ALT_PRESSED | LEFT_CTRL_PRESSED, 0},
    };
    for (const KeyCase& key : cases)
        EXPECT_EQ(console_key_code(key_event(key)), key.code) << key.name;
}

// The arguments the child run below is given, as a command line and as the UTF-8 texts the
// program must see (after its own name).
const wchar_t CHILD_TEST[] = L"--gtest_also_run_disabled_tests "
                             L"--gtest_filter=ProgramArgumentsChild.DISABLED_WritesItsArguments";
const wchar_t CHILD_ARGUMENTS[] =
    L" caf\u00e9.mod \"two words\" \"\" a\\\"b \u65e5\u672c.xm \U0001F3B5.it";
const std::vector<std::string> CHILD_TEXTS = {
    "--gtest_also_run_disabled_tests",
    "--gtest_filter=ProgramArgumentsChild.DISABLED_WritesItsArguments",
    "caf\xC3\xA9.mod",
    "two words",
    "",
    "a\"b",
    "\xE6\x97\xA5\xE6\x9C\xAC.xm",
    "\xF0\x9F\x8E\xB5.it",
};
const wchar_t OUTPUT_VARIABLE[] = L"KORVEX_ARGUMENTS_OUTPUT";

// Run by the test below in a process of its own: writes the texts program_arguments finds,
// each ended by a NUL, to the file the environment names.
TEST(ProgramArgumentsChild, DISABLED_WritesItsArguments) {
    wchar_t path[MAX_PATH];
    ASSERT_NE(GetEnvironmentVariableW(OUTPUT_VARIABLE, path, MAX_PATH), 0u);
    char name[] = "korvex";
    char* argv[] = {name, nullptr};
    ProgramArguments arguments = program_arguments(1, argv);
    FILE* file = _wfopen(path, L"wb");
    ASSERT_NE(file, nullptr);
    for (int i = 0; i < arguments.count(); i++)
        std::fwrite(arguments.pointers[static_cast<size_t>(i)],
                    std::strlen(arguments.pointers[static_cast<size_t>(i)]) + 1, 1, file);
    std::fclose(file);
}

std::vector<std::string> split_at_nuls(const std::string& bytes) {
    std::vector<std::string> texts;
    size_t start = 0;
    for (size_t end = bytes.find('\0'); end != std::string::npos;
         start = end + 1, end = bytes.find('\0', start))
        texts.push_back(bytes.substr(start, end - start));
    return texts;
}

TEST(ProgramArguments, ReadsTheWideCommandLineAsUtf8) {
    wchar_t folder[MAX_PATH];
    wchar_t output[MAX_PATH];
    ASSERT_NE(GetTempPathW(MAX_PATH, folder), 0u);
    ASSERT_NE(GetTempFileNameW(folder, L"kvx", 0, output), 0u);
    wchar_t self[MAX_PATH];
    ASSERT_NE(GetModuleFileNameW(nullptr, self, MAX_PATH), 0u);
    std::wstring command_line = L"\"" + std::wstring(self) + L"\" " + CHILD_TEST + CHILD_ARGUMENTS;

    // The child's report of its own tests goes to NUL, not into this run's output.
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    HANDLE nul = CreateFileW(L"NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                             OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(nul, INVALID_HANDLE_VALUE);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = nul;
    startup.hStdError = nul;
    PROCESS_INFORMATION child = {};
    SetEnvironmentVariableW(OUTPUT_VARIABLE, output);
    BOOL started = CreateProcessW(self, command_line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                                  nullptr, &startup, &child);
    SetEnvironmentVariableW(OUTPUT_VARIABLE, nullptr);
    CloseHandle(nul);
    ASSERT_TRUE(started);
    WaitForSingleObject(child.hProcess, INFINITE);
    DWORD exit_code = 1;
    GetExitCodeProcess(child.hProcess, &exit_code);
    CloseHandle(child.hThread);
    CloseHandle(child.hProcess);

    std::string bytes;
    if (FILE* file = _wfopen(output, L"rb")) {
        char buffer[4096];
        size_t read = 0;
        while ((read = std::fread(buffer, 1, sizeof buffer, file)) > 0)
            bytes.append(buffer, read);
        std::fclose(file);
    }
    DeleteFileW(output);
    EXPECT_EQ(exit_code, 0u);
    std::vector<std::string> texts = split_at_nuls(bytes);
    ASSERT_EQ(texts.size(), CHILD_TEXTS.size() + 1);
    // The program's own name comes first, as given on the command line.
    EXPECT_NE(texts[0].find(".exe"), std::string::npos) << texts[0];
    EXPECT_EQ(std::vector<std::string>(texts.begin() + 1, texts.end()), CHILD_TEXTS);
}

} // namespace
