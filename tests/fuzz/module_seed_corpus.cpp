// Writes the seed modules into a folder, one file each, as the module fuzzer's seed corpus.
#include <cstdio>
#include <string>

#include "tests/support/seed_modules.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: module_seed_corpus FOLDER\n");
        return 2;
    }
    for (const auto& [name, module] : seed_modules()) {
        std::string path = std::string(argv[1]) + "/" + name + ".xm";
        std::vector<uint8_t> bytes = xm_write(module);
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size()) {
            std::fprintf(stderr, "module_seed_corpus: cannot write %s\n", path.c_str());
            return 2;
        }
        std::fclose(file);
    }
    return 0;
}
