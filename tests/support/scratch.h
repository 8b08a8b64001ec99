/** @file scratch.h Test helper: a fresh scratch folder that a test works in. */
#pragma once
#include <string>

/** Creates an empty folder under the system's temporary folder, makes it the working
 *  directory while the object lives, and removes it afterwards. */
class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& path() const { return fPath; }
    /** Writes a file (relative to the folder) with the given bytes. */
    void write(const std::string& name, const std::string& bytes) const;
    /** Reads a whole file (relative to the folder); empty when missing. */
    std::string read(const std::string& name) const;

private:
    std::string fPath;
    std::string fOldDir;
};
