// The printer's command on POSIX, or the spooler's ("lp -o raw"), started
// with a pipe on its standard input. Uses the operating system only.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include "platform/os.h"
#include "platform/posix/printerline.h"

// POSIX has the program declare it; the C library may declare it too.
extern char** environ;  // NOLINT(readability-redundant-declaration)

namespace os {
namespace {

// Both ends of a new pipe, close-on-exec from the start where the system can.
bool OpenPipe(int fds[2]) {
#if defined(__linux__) || defined(__FreeBSD__) || defined(__NetBSD__) || defined(__OpenBSD__) || defined(__DragonFly__)
    return pipe2(fds, O_CLOEXEC) == 0;
#else
    // Without pipe2 there is a moment when a command started by another
    // thread could inherit them; this program starts commands from one thread.
    if (pipe(fds) != 0) return false;
    for (int i = 0; i < 2; ++i) {
        const int flags = fcntl(fds[i], F_GETFD);
        if (flags < 0 || fcntl(fds[i], F_SETFD, flags | FD_CLOEXEC) < 0) {
            close(fds[0]);
            close(fds[1]);
            return false;
        }
    }
    return true;
#endif
}

// Starts a command with a pipe on its standard input, in a process group of
// its own so that it can be ended with all it starts. Its output goes to
// /dev/null: the screen is ours. On failure nothing is left open or running.
PrinterLine* Spawn(const char* file, char* const argv[], bool searchPath) {
    int fds[2];
    if (!OpenPipe(fds)) return nullptr;
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setpgroup(&attr, 0);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    pid_t pid = -1;
    const int rc = searchPath ? posix_spawnp(&pid, file, &actions, &attr, argv, environ)
                              : posix_spawn(&pid, file, &actions, &attr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    close(fds[0]);
    if (rc != 0) {
        close(fds[1]);
        return nullptr;
    }
    auto* line = new PrinterLine;
    line->fd = fds[1];
    line->child = pid;
    // Writes never wait: they are bounded by the stall limit.
    const int flags = fcntl(fds[1], F_GETFL);
    if (flags < 0 || fcntl(fds[1], F_SETFL, flags | O_NONBLOCK) < 0) {
        kill(-pid, SIGKILL);
        ClosePrinterLine(line);
        return nullptr;
    }
    return line;
}

}  // namespace

PrinterLine* StartPrinterCommand(const char* command) {
    if (command != nullptr) {
        char sh[] = "/bin/sh";
        char dashC[] = "-c";
        char* argv[] = {sh, dashC, const_cast<char*>(command), nullptr};
        return Spawn("/bin/sh", argv, false);
    }
    // The spooler's default printer (or $PRINTER), the bytes as they are.
    char lp[] = "lp";
    char dashO[] = "-o";
    char raw[] = "raw";
    char* argv[] = {lp, dashO, raw, nullptr};
    return Spawn("lp", argv, true);
}

}  // namespace os
