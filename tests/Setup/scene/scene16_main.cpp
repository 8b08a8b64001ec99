// scene16 <output file>: draws the library test scene with the 16-bit build in a scratch
// folder and writes the shown frame as little-endian RGB555 values.
#include <cstdio>
#include <filesystem>
#include <string>

#include "tests/Setup/scene/scene.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    const std::filesystem::path output = std::filesystem::absolute(argv[1]);
    const std::filesystem::path folder = output.parent_path() / "scene16";
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    std::vector<uint16_t> frame = sceneRender();
    std::filesystem::current_path(output.parent_path());
    std::filesystem::remove_all(folder);
    if (frame.empty()) return 1;
    std::FILE* f = std::fopen(output.c_str(), "wb");
    if (!f) return 1;
    for (uint16_t p : frame) {
        std::fputc(p & 0xFF, f);
        std::fputc(p >> 8, f);
    }
    return std::fclose(f) == 0 ? 0 : 1;
}
