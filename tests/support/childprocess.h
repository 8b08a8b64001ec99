/** @file childprocess.h A program run by a test in a process of its own, with its input on
 *  a pipe and its output (standard error with it) read back; environment variables whose
 *  names begin with one of the given prefixes are left out and the given ones added. */
#pragma once
#include <sys/types.h>

#include <cstdint>

#include <string>
#include <vector>

class ChildProcess {
public:
    ChildProcess(const std::string& program, const std::vector<std::string>& args,
                 const std::vector<std::string>& env = {}, const std::vector<std::string>& dropPrefixes = {});
    /** Closes its input and ends it (SIGKILL) when it still runs. */
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return fPid > 0; }
    /** Writes a line (and a newline) to its input; false when it cannot be written. */
    bool type(const std::string& line);
    void closeInput();
    /** Reads the output until it holds the text: true, or false after ms. */
    bool waitFor(const std::string& text, uint32_t ms);
    /** The exit status once the program has ended within ms, else -1. */
    int exitStatus(uint32_t ms);
    /** Sends a signal to it. */
    void signal(int number);
    const std::string& output() const { return fOutput; }

private:
    bool readSome(uint32_t ms);
    pid_t fPid = -1;
    int fIn = -1, fOut = -1;
    std::string fOutput;
};
