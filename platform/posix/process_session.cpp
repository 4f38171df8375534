/*
 * Starts a program detached from the caller by forking twice, and answers questions about process
 * ids. Strings and pointer arrays are built in an ExecImage before the first fork; the grandchild
 * then resets its inherited state, changes directory and calls execve. The first child exits at
 * once and is reaped here, so the grandchild is adopted by another process and the caller never
 * has to wait for it. A chdir or exec failure travels back as an errno value over a pipe.
 */
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/process.h"
#include "platform/process_session.h"

extern char** environ;

namespace platform {

namespace {

// argv and envp prepared before fork(): the child may only call
// async-signal-safe functions, so nothing is allocated after the fork.
struct ExecImage {
    std::string program;
    std::vector<std::string> args, env;
    // These point into the strings of args and env. Moving the vectors keeps those strings in
    // place, but a copied ExecImage would still point into its source.
    std::vector<char*> argv, envp;

    ExecImage(std::string prog, const std::vector<std::string>& a, const std::vector<std::string>& extraEnv)
        : program(std::move(prog)), args(a) {
        for (char** e = environ; e && *e; ++e) env.emplace_back(*e);
        env.insert(env.end(), extraEnv.begin(), extraEnv.end());
        // Pointers are taken only once the vectors are full: growth moves the strings, and short
        // ones hold their characters inside the object.
        for (auto& s : args) argv.push_back(s.data());
        argv.push_back(nullptr);
        for (auto& s : env) envp.push_back(s.data());
        envp.push_back(nullptr);
    }
};

// In a freshly forked child: a clean signal state, stdin from /dev/null and
// no descriptor but 0-2 carried into the new program.
void prepareChild() {
    // The signal mask and ignored signals survive exec, so without a reset the new program would
    // inherit the caller's.
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    signal(SIGPIPE, SIG_DFL);
    int devnull = open("/dev/null", O_RDONLY);
    if (devnull >= 0) {
        dup2(devnull, 0);
        // open() can return 0 itself if stdin was closed; closing it then would take stdin away
        // again.
        if (devnull > 2) close(devnull);
    }
#ifdef SYS_close_range
    // CLOSE_RANGE_CLOEXEC (4): descriptors close at exec, so an error pipe
    // marked close-on-exec keeps working until then.
    syscall(SYS_close_range, 3U, ~0U, 4U);
#endif
}

core::Result<ExecImage> imageFor(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv) {
    if (argv.empty() || argv[0].empty()) return core::Error("no program to start");
    std::optional<std::filesystem::path> program;
    // A path with a slash is not checked here; if the file is missing, execve fails in the
    // grandchild and reports it.
    if (argv[0].find('/') != std::string::npos) program = std::filesystem::path(argv[0]);
    else program = findProgram(argv[0]);
    if (!program) return core::Error("exec: \"" + argv[0] + "\": executable file not found in $PATH");
    return ExecImage(program->string(), argv, extraEnv);
}

}  // namespace

bool runningWithEnoughRights() { return true; }

int currentProcessId() { return static_cast<int>(getpid()); }

// Signal 0 only tests for the process, and EPERM means it exists but may not be signalled. Zero
// and negative ids are refused because kill() reads them as groups.
bool processExists(int pid) { return pid > 0 && (kill(pid, 0) == 0 || errno == EPERM); }

core::Status startDetached(const std::vector<std::string>& argv, const std::filesystem::path& workDir,
                           const std::vector<std::string>& extraEnv) {
    auto image = imageFor(argv, extraEnv);
    if (!image) return image.error();
    std::string dir = workDir.string();
    // The grandchild reports a failed chdir/exec through this pipe; a
    // successful exec closes it empty.
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0) return core::Error(std::string("pipe: ") + std::strerror(errno));
    pid_t child = fork();
    if (child < 0) {
        // close() may overwrite errno, so it is saved first.
        int err = errno;
        close(pipeFds[0]);
        close(pipeFds[1]);
        return core::Error(std::string("fork: ") + std::strerror(err));
    }
    if (child == 0) {
        close(pipeFds[0]);
        // The new session has no controlling terminal. The grandchild is not its leader, so it
        // does not gain one by opening a terminal.
        setsid();
        pid_t grandchild = fork();
        // _exit skips the exit handlers and stdio buffers copied from the parent, which must not
        // run or be flushed twice.
        if (grandchild != 0) _exit(grandchild < 0 ? 1 : 0);
        prepareChild();
        if (!dir.empty() && chdir(dir.c_str()) != 0) {
            int err = errno;
            (void)!write(pipeFds[1], &err, sizeof err);
            _exit(127);
        }
        execve(image->program.c_str(), image->argv.data(), image->envp.data());
        int err = errno;
        (void)!write(pipeFds[1], &err, sizeof err);
        _exit(127);
    }
    // With this end still open, the read below would never see the end of the pipe after a
    // successful exec.
    close(pipeFds[1]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    int childErr = 0;
    ssize_t n;
    while ((n = read(pipeFds[0], &childErr, sizeof childErr)) < 0 && errno == EINTR) {
    }
    close(pipeFds[0]);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return core::Error("start " + argv[0] + ": fork failed");
    // A successful exec leaves n at 0; a failure delivers one whole int, such as ENOENT for a
    // missing program.
    if (n == static_cast<ssize_t>(sizeof childErr))
        return core::Error("start " + argv[0] + ": " + std::strerror(childErr));
    return std::nullopt;
}

}  // namespace platform
