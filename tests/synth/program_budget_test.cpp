// A program's budget: a text past it is refused at the line of the action that goes past it,
// naming the limit, before anything renders; Korvex's own program and the documentation's
// examples lie far within it.
#include "synth/program_budget.h"
#include "synth/program_text.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string sine_text(int slot, const char* seconds) {
    return "action shaped-sine -> " + std::to_string(slot) + "\n  length = " + seconds +
           "\n  warp = 0.5\n  note = C-4\n";
}

// `count` sines of `seconds` each, into slots 1, 2, ... in turn (or all into `slot`).
std::string sine_texts(int count, const char* seconds, int slot = 0) {
    std::string text;
    for (int k = 0; k < count; k++)
        text += sine_text(slot ? slot : 1 + k % 19, seconds);
    return text;
}

std::string budget_text_file(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// 380.4 s (as a float, 16775639 samples) is just within an action's 2^24 samples; 380.5 s is past.
constexpr const char* LONGEST = "380.4";

TEST(ProgramBudget, ATextPastItIsRefusedAtTheActionThatGoesPast) {
    const struct {
        const char* what;
        std::string text;
        std::string error; // empty: within the budget
    } cases[] = {
        {"an action of 380.4 s", sine_text(1, LONGEST), ""},
        {"an action of 1e9 s", sine_text(1, "0.5") + sine_text(2, "1e9"),
         "t.kvp:5:8: the output would be 4.41e+13 samples; an action renders at most 16777216 "
         "samples (380.4 s)"},
        {"an action just past 2^24 samples", sine_text(3, "380.5"),
         "t.kvp:1:8: the output would be 1.678e+07 samples; an action renders at most "
         "16777216 samples (380.4 s)"},
        // 2^27 samples are 8.0 of the longest actions; into one slot, few are held at once.
        {"eight longest actions", sine_texts(8, LONGEST, 4), ""},
        {"nine longest actions", sine_texts(9, LONGEST, 4),
         "t.kvp:33:8: the actions up to here render 150980751 samples (57.1 minutes of sound); a "
         "program renders at most 134217728 samples (50.7 minutes of sound)"},
        // 2^26 samples held are four of the longest slots, with the output being rendered.
        {"three slots held and a fourth rendered", sine_texts(4, LONGEST), ""},
        {"four slots held and a fifth rendered", sine_texts(5, LONGEST),
         "t.kvp:17:8: the slots would hold 83878195 samples (31.7 minutes of sound) at once; a "
         "program holds at most 67108864 samples (25.4 minutes of sound), 512 MB"},
        {"a slot replaced is no longer held", sine_texts(6, LONGEST, 5) + sine_texts(2, LONGEST),
         ""},
        {"10000 actions", sine_texts(PROGRAM_ACTIONS_MAX, "0.001"), ""},
        {"10001 actions", sine_texts(PROGRAM_ACTIONS_MAX + 1, "0.001"),
         "t.kvp:40001:8: a program has at most 10000 actions"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramData data;
        std::vector<std::string> errors;
        bool read = program_text_parse_to_render(c.text, "t.kvp", data, errors);
        EXPECT_EQ(read, c.error.empty());
        EXPECT_EQ(errors,
                  c.error.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.error});
        // Reading the text alone, to print it or look into it, knows no budget.
        ProgramData plain;
        std::vector<std::string> none;
        EXPECT_TRUE(program_text_parse(c.text, "t.kvp", plain, none));
    }
}

TEST(ProgramBudget, KorvexsOwnProgramAndTheDocumentedExamplesLieWithinIt) {
    std::vector<std::string> texts = {budget_text_file(KORVEX_BUILTIN_TEXT)};
    // Every fenced example of the documentation that reads as a program.
    std::string docs = budget_text_file(KORVEX_PROGRAM_DOCS);
    for (size_t at = docs.find("```\n"); at != std::string::npos;) {
        size_t end = docs.find("```", at + 4);
        if (end == std::string::npos) break;
        texts.push_back(docs.substr(at + 4, end - at - 4));
        at = docs.find("```\n", end + 3);
    }
    int programs = 0;
    for (const std::string& text : texts) {
        ProgramData data;
        std::vector<std::string> errors;
        if (!program_text_parse(text, "t.kvp", data, errors)) continue;
        programs++;
        errors.clear();
        EXPECT_TRUE(program_text_parse_to_render(text, "t.kvp", data, errors)) << errors.front();
        BudgetExcess excess;
        EXPECT_TRUE(program_budget_check(program_view(data), excess)) << excess.reason;
    }
    EXPECT_GE(programs, 2);
}

} // namespace
