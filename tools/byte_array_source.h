// A C++ source file that defines embedded_module and embedded_module_size from given bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// `origin` names the file the bytes were made from, for the generated file's first line.
std::string byte_array_source(const std::vector<uint8_t>& bytes, std::string_view origin);
