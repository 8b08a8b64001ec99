// Running a program from a test: pipes for its input and output, its environment, its end.
#include "tests/support/childprocess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>

#include "platform/systime.h"

// Spawns a program with pipes on its standard streams and gathers what it prints. Error output
// shares the pipe of standard output, so both land in one growing text, which is read only while
// waitFor or exitStatus runs. The child's id is positive only until its end is collected, and
// signalling and the destructor's kill depend on that.
extern char** environ;

// Ignoring SIGPIPE, for the whole process, turns a write to an ended child into a failed call
// instead of the test's death.
ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const std::vector<std::string>& extraEnv, const std::vector<std::string>& dropPrefixes) {
    ::signal(SIGPIPE, SIG_IGN);
    int in[2], out[2];
    // Close-on-exec keeps the parent's pipe ends out of the child; the copies made by dup2 lack
    // the flag and stay open.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
    std::vector<std::string> env = extraEnv;
    for (char** e = environ; *e; ++e) {
        bool drop = false;
        for (const std::string& p : dropPrefixes) drop = drop || std::strncmp(*e, p.c_str(), p.size()) == 0;
        // Only inherited variables are filtered; those in extraEnv stay even if they match a
        // prefix.
        if (!drop) env.emplace_back(*e);
    }
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> argp, envp;
    for (std::string& a : argv) argp.push_back(a.data());
    for (std::string& e : env) envp.push_back(e.data());
    argp.push_back(nullptr);
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
    if (posix_spawn(&fPid, argp[0], &actions, nullptr, argp.data(), envp.data()) != 0) fPid = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    fIn = in[1];
    fOut = out[0];
}

ChildProcess::~ChildProcess() {
    closeInput();
    if (fPid > 0) {
        ::kill(fPid, SIGKILL);
        ::waitpid(fPid, nullptr, 0);
    }
    if (fOut >= 0) ::close(fOut);
}

bool ChildProcess::type(const std::string& line) {
    std::string text = line + "\n";
    return fIn >= 0 && ::write(fIn, text.data(), text.size()) == ssize_t(text.size());
}

void ChildProcess::closeInput() {
    if (fIn >= 0) ::close(fIn);
    fIn = -1;
}

void ChildProcess::signal(int number) {
    if (fPid > 0) ::kill(fPid, number);
}

// Searches all output so far, so text printed before the call matches at once. Fails on timeout or
// when the output ends.
bool ChildProcess::waitFor(const std::string& text, uint32_t ms) {
    uint32_t start = sysTicks();
    while (fOutput.find(text) == std::string::npos) {
        uint32_t spent = sysTicks() - start;
        if (spent >= ms || !readSome(ms - spent)) return false;
    }
    return true;
}

int ChildProcess::exitStatus(uint32_t ms) {
    uint32_t start = sysTicks();
    for (;;) {
        // Draining on each pass keeps a talkative child from blocking on a full pipe and never
        // exiting.
        readSome(0);
        int status = 0;
        if (::waitpid(fPid, &status, WNOHANG) == fPid) {
            fPid = -1;
            while (readSome(0)) {
            }
            // A child ended by a signal gives 128 plus its number: SIGKILL, 9, gives 137.
            return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        }
        if (uint32_t(sysTicks() - start) >= ms) return -1;
        sysSleep(10);
    }
}

bool ChildProcess::readSome(uint32_t ms) {
    pollfd p{fOut, POLLIN, 0};
    if (::poll(&p, 1, int(ms)) <= 0) return false;
    char buffer[1024];
    ssize_t n = ::read(fOut, buffer, sizeof buffer);
    if (n <= 0) return false;
    fOutput.append(buffer, size_t(n));
    return true;
}
