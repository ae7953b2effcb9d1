// A render program read from its text for a test; the reader's error fails the test.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "korvex/korvex.h"

inline korvex_program* program_of(const std::string& text) {
    char error[512];
    korvex_program* program =
        korvex_program_load_text(text.data(), text.size(), "test.kvp", error, sizeof error);
    EXPECT_NE(program, nullptr) << error;
    return program;
}
