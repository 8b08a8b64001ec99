/*
 * Moves the whole process into a new temporary folder and back again, so a test's relative paths
 * land there; read and write join names to the folder's full path and work from elsewhere too.
 */
#include "tests/support/scratch.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <unistd.h>

namespace fs = std::filesystem;

ScratchDir::ScratchDir() {
    fOldDir = fs::current_path().string();
    std::string tmpl = (fs::temp_directory_path() / "qel2test-XXXXXX").string();
    // mkdtemp replaces the X's in place, so it needs a writable buffer.
    char* made = mkdtemp(tmpl.data());
    fPath = made ? made : tmpl;
    fs::current_path(fPath);
}

ScratchDir::~ScratchDir() {
    // With an error code neither call throws, as a destructor must not.
    std::error_code ec;
    fs::current_path(fOldDir, ec);
    fs::remove_all(fPath, ec);
}

void ScratchDir::write(const std::string& name, const std::string& bytes) const {
    fs::path p = fs::path(fPath) / name;
    if (p.has_parent_path()) fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary);
    out << bytes;
}

std::string ScratchDir::read(const std::string& name) const {
    std::ifstream in(fs::path(fPath) / name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}
