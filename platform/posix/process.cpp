/*
 * Starts programs with posix_spawn, either left to run on their own or run to the end with their
 * output captured, and looks programs up on PATH. Both ways of starting go through spawn(), which
 * takes the child's descriptor setup as file actions. A started child has to be reaped once: by a
 * detached thread in the first case, by the calling thread in the second. In the second case a
 * cancel may kill the child from another thread, so killing and reaping share a mutex and a flag.
 */
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>

#include "core/text.h"
#include "platform/process.h"

extern char** environ;

namespace platform {

namespace {

std::string errnoText(int err) { return std::strerror(err); }

// Owns a posix_spawn_file_actions_t for one spawn.
class FileActions {
public:
    FileActions() { posix_spawn_file_actions_init(&fa_); }
    ~FileActions() { posix_spawn_file_actions_destroy(&fa_); }
    FileActions(const FileActions&) = delete;
    FileActions& operator=(const FileActions&) = delete;
    posix_spawn_file_actions_t* get() { return &fa_; }

private:
    posix_spawn_file_actions_t fa_;
};

// The result borrows the characters of program and args, so both must outlive it unchanged. One
// argument gives three entries: the program, the argument and the null that ends the list.
std::vector<char*> argvOf(const std::string& program, const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.reserve(args.size() + 2);
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    return argv;
}

core::Result<pid_t> spawn(const std::filesystem::path& program, const std::vector<std::string>& args,
                          FileActions& actions) {
    std::string prog = program.string();
    auto argv = argvOf(prog, args);
    pid_t pid = 0;
    // The error number is the return value here, not errno, which is why rc goes into the message.
    int rc = posix_spawn(&pid, prog.c_str(), actions.get(), nullptr, argv.data(), environ);
    if (rc != 0) return core::Error("fork/exec " + prog + ": " + errnoText(rc));
    return pid;
}

std::string statusText(int status) {
    // Exit code 3 gives "exit status 3"; death by SIGKILL gives "signal: killed" where the
    // system's text is English.
    if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status)) {
        std::string name = core::toLower(strsignal(WTERMSIG(status)));
        return "signal: " + name;
    }
    return "unknown wait status " + std::to_string(status);
}

}  // namespace

// Success means only that the program was started: its exit status is thrown away, and the child
// may already have ended when the id is returned.
core::Result<int> startProcess(const std::filesystem::path& program, const std::vector<std::string>& args,
                               const std::filesystem::path& workDir) {
    FileActions actions;
    posix_spawn_file_actions_addopen(actions.get(), 0, "/dev/null", O_RDONLY, 0);
    // File actions run in the child before the exec, so the caller's own directory does not
    // change, and a relative program path is resolved from workDir.
    if (!workDir.empty()) posix_spawn_file_actions_addchdir_np(actions.get(), workDir.c_str());
    auto pid = spawn(program, args, actions);
    if (!pid) return pid.error();
    pid_t child = *pid;
    // Nobody waits for the child; this thread collects its exit status.
    std::thread([child] {
        while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return static_cast<int>(child);
}

ProcessRun runProcess(const std::filesystem::path& program, const std::vector<std::string>& args,
                      const core::CancelToken& token) {
    ProcessRun run;
    if (auto err = token.err()) {
        run.error = *err;
        return run;
    }
    int fds[2];
    // Close-on-exec, so children started meanwhile by other tasks do not keep
    // the write end open (which would hold back the end of output).
    if (pipe2(fds, O_CLOEXEC) != 0) {
        run.error = core::Error("pipe: " + errnoText(errno));
        return run;
    }
    FileActions actions;
    posix_spawn_file_actions_addopen(actions.get(), 0, "/dev/null", O_RDONLY, 0);
    // stdout and stderr share one pipe, so their text is mixed in the order it was written. The
    // copies made by dup2 lack the close-on-exec flag and so survive into the new program.
    posix_spawn_file_actions_adddup2(actions.get(), fds[1], 1);
    posix_spawn_file_actions_adddup2(actions.get(), fds[1], 2);
    auto pid = spawn(program, args, actions);
    // The parent's own write end has to go before the read loop, or read() would never report the
    // end of output.
    close(fds[1]);
    if (!pid) {
        close(fds[0]);
        run.error = pid.error();
        return run;
    }

    // The kill must never reach a reaped (and possibly reused) process id.
    // Shared, because a cancel callback may still be running when this
    // function returns.
    struct ChildState {
        std::mutex mu;
        bool reaped = false;
        pid_t pid = 0;
    };
    auto child = std::make_shared<ChildState>();
    child->pid = *pid;
    auto killer = token.onCancel([child] {
        std::lock_guard<std::mutex> lock(child->mu);
        if (!child->reaped) kill(child->pid, SIGKILL);
    });

    char buf[16384];
    for (;;) {
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n > 0) {
            run.output.append(buf, static_cast<size_t>(n));
            continue;
        }
        // An interrupted read is retried. Zero (all write ends closed) or another error ends the
        // loop, and the exit status is still collected below.
        if (n < 0 && errno == EINTR) continue;
        break;
    }
    close(fds[0]);

    // Wait without reaping first, so the kill above stays safe until the
    // status is collected under the lock.
    siginfo_t info{};
    // This blocks outside the lock, so a cancel can still take the mutex and kill. WNOWAIT leaves
    // the ended child as a zombie, which keeps its id from being reused.
    while (waitid(P_PID, static_cast<id_t>(child->pid), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
    }
    int status = 0;
    {
        std::lock_guard<std::mutex> lock(child->mu);
        // The child has ended by now, so the lock is held only briefly. The flag is set before
        // unlocking, so a later callback sees it and skips the kill.
        while (waitpid(child->pid, &status, 0) < 0 && errno == EINTR) {
        }
        child->reaped = true;
    }
    killer = core::CancelToken::Registration();

    // Cancellation is tested before the status, because a child killed by the callback would
    // otherwise be reported as "signal: killed". A cancel that arrives after a successful exit
    // also gives an error.
    if (auto err = token.err()) {
        run.error = *err;
    } else if (!(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
        run.error = core::Error(statusText(status));
    }
    return run;
}

// A name with a slash is refused, as it is already a path. The first match in PATH order wins.
std::optional<std::filesystem::path> findProgram(std::string_view name) {
    if (name.empty() || name.find('/') != std::string_view::npos) return std::nullopt;
    const char* env = std::getenv("PATH");
    std::string path = env ? env : "";
    for (const auto& dir : core::split(path, ':')) {
        std::filesystem::path candidate = std::filesystem::path(dir.empty() ? "." : dir) / std::string(name);
        struct stat st {};
        // The regular-file test keeps out directories, whose execute bit means search permission
        // and would pass access().
        if (stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return std::nullopt;
}

core::Result<int> openFolder(const std::filesystem::path& folder) {
    auto opener = findProgram("xdg-open");
    if (!opener) return core::Error("exec: \"xdg-open\": executable file not found in $PATH");
    return startProcess(*opener, {folder.string()}, {});
}

core::Status ensureOwnerExecutable(const std::filesystem::path& file) {
    struct stat st {};
    if (stat(file.c_str(), &st) != 0) return core::Error("stat " + file.string() + ": " + errnoText(errno));
    if (st.st_mode & S_IXUSR) return std::nullopt;
    // The mask drops the file type bits and keeps the permission and set-id bits: 0100644 becomes
    // 0744.
    if (chmod(file.c_str(), (st.st_mode & 07777) | S_IXUSR) != 0)
        return core::Error("chmod " + file.string() + ": " + errnoText(errno));
    return std::nullopt;
}

}  // namespace platform
