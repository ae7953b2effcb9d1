// Writes the seed modules (XM and MOD) into a folder, one file each, as the module fuzzer's seed
// corpus.
#include <cstdio>
#include <string>

#include "tests/support/seed_modules.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: module_seed_corpus FOLDER\n");
        return 2;
    }
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    for (const auto& [name, module] : seed_modules())
        files.emplace_back(name + ".xm", xm_write(module));
    for (const auto& [name, module] : mod_seed_modules())
        files.emplace_back(name + ".mod", mod_write(module));
    for (const auto& [name, bytes] : files) {
        std::string path = std::string(argv[1]) + "/" + name;
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
            std::fprintf(stderr, "module_seed_corpus: cannot write %s\n", path.c_str());
            return 2;
        }
        std::fclose(file);
    }
    return 0;
}
