// Starts a program and reports, with times in milliseconds since just before it was started, when its windows
// are mapped and unmapped on the X server and when a pattern first appears on its standard output or in a file
// it writes (the viewer's log). Event driven (X events, inotify, pipe), so it costs nothing while it waits.
//
// Usage: helpviewer_bench_launch [--file PATH] [--pattern TEXT] -- PROGRAM [ARGS...]
// Output lines: "pid N", "map MS WINDOW", "unmap MS WINDOW", "match MS", "exit STATUS".
// Reading "quit" (or end of file) on standard input ends the program's process group and then this one.

#include <xcb/xcb.h>

#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Upper bound on one wait in the main loop. The program's exit wakes no descriptor, so this is
// also how late its end may be noticed, as are X events that xcb queued while it waited for a
// reply.
constexpr int pollTimeoutMs = 100;
constexpr int killGraceMs = 3000;

timespec startTime;

// Seconds and nanoseconds are subtracted separately, so a negative nanosecond part corrects
// itself: from 10.9 s to 12.1 s gives 2000 - 800 = 1200 ms.
double elapsedMs()
{
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec - startTime.tv_sec) * 1e3 + double(now.tv_nsec - startTime.tv_nsec) / 1e6;
}

void report(const char *format, ...) __attribute__((format(printf, 1, 2)));
void report(const char *format, ...)
{
    va_list args;
    va_start(args, format);
    std::vprintf(format, args);
    va_end(args);
    // Standard output is fully buffered when it is a pipe; without the flush a reader would get
    // the lines late.
    std::fflush(stdout);
}

xcb_atom_t internAtom(xcb_connection_t *connection, const char *name)
{
    // The 0 asks the server to create the atom if no client has used the name yet. Waiting for the
    // reply also proves that the requests sent earlier on this connection have been processed.
    xcb_intern_atom_reply_t *reply
        = xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// Returns -1 when the window is gone or carries no such property, which equals no real process id.
// This is a round trip to the server, so take any time stamp before calling it.
long windowPid(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t pidAtom)
{
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    long pid = -1;
    // Exactly one 32-bit value is accepted; a missing property has length 0.
    if (reply && xcb_get_property_value_length(reply) == 4)
        pid = long(*static_cast<uint32_t *>(xcb_get_property_value(reply)));
    std::free(reply);
    return pid;
}

// Finds a pattern in text that arrives piece by piece, across piece boundaries.
class PatternMatcher
{
public:
    explicit PatternMatcher(std::string pattern)
        : pattern(std::move(pattern))
    { }

    // Returns true once at most, on the piece that completes the pattern. An empty pattern never
    // matches.
    bool feed(const char *data, size_t size)
    {
        if (pattern.empty() || matched)
            return false;
        window.append(data, size);
        if (window.find(pattern) != std::string::npos) {
            matched = true;
            return true;
        }
        // Keeps just enough of the tail for a match split between pieces. With the pattern
        // "finished", the piece "Loading fin" leaves "ding fin", and a following "ished" completes
        // it.
        if (window.size() > pattern.size())
            window.erase(0, window.size() - pattern.size());
        return false;
    }

private:
    std::string pattern;
    std::string window;
    bool matched = false;
};

// Follows a file that may not exist yet, nor its folders: watches the deepest existing folder on its path until
// the file appears, then the file itself.
class FileFollower
{
public:
    explicit FileFollower(std::string path)
        : path(std::move(path))
    {
        if (!this->path.empty())
            fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        refresh();
    }

    int descriptor() const { return fd; }

    // New bytes of the file since the last call.
    std::string readNew()
    {
        char events[4096];
        // The events serve only as a wake-up, so their contents are dropped. The descriptor is
        // non-blocking, which ends the loop once the queue is empty. Draining comes before reading
        // the file, so that a later write raises a fresh event.
        while (fd >= 0 && read(fd, events, sizeof events) > 0) { }
        refresh();
        std::string text;
        const int file = open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (file < 0)
            return text;
        // The file is opened anew on each call, so the offset is what remembers how many bytes
        // were already handed out.
        if (lseek(file, offset, SEEK_SET) == offset) {
            char buffer[65536];
            ssize_t count;
            while ((count = read(file, buffer, sizeof buffer)) > 0) {
                text.append(buffer, size_t(count));
                offset += count;
            }
        }
        close(file);
        return text;
    }

private:
    // Moves the watch closer to the file as its folders appear. For /tmp/a/b/log with only /tmp
    // present, the loop strips the path down to /tmp; once /tmp/a is created, that event leads
    // here again and /tmp/a is watched next.
    void refresh()
    {
        if (fd < 0)
            return;
        std::string target = path;
        struct stat info;
        while (stat(target.c_str(), &info) != 0) {
            const size_t slash = target.find_last_of('/');
            if (slash == std::string::npos || slash == 0) {
                target = "/";
                break;
            }
            target.erase(slash);
        }
        // Still the same deepest existing path, so its watch stays in place.
        if (target == watched)
            return;
        watched = target;
        inotify_add_watch(fd, target.c_str(), IN_CREATE | IN_MODIFY | IN_MOVED_TO | IN_CLOSE_WRITE);
    }

    std::string path;
    std::string watched;
    int fd = -1;
    off_t offset = 0;
};

// Process id of the started program and also the id of its process group; -1 once it has been
// reaped.
pid_t child = -1;

void endChild()
{
    // Negating -1 or 0 below would signal process 1 or this program's own group.
    if (child <= 0)
        return;
    kill(-child, SIGTERM);
    for (int waited = 0; waited < killGraceMs; waited += 10) {
        if (waitpid(child, nullptr, WNOHANG) == child) {
            // The leader has gone, but helper processes in its group may linger, so they are
            // killed too.
            kill(-child, SIGKILL);
            child = -1;
            return;
        }
        usleep(10000);
    }
    // The grace period is over. SIGKILL cannot be ignored, so the blocking wait that follows is
    // for a process that is going to end.
    kill(-child, SIGKILL);
    waitpid(child, nullptr, 0);
    child = -1;
}

} // namespace

int main(int argc, char *argv[])
{
    std::string filePath;
    std::string pattern;
    int first = 1;
    for (; first < argc; ++first) {
        const std::string argument = argv[first];
        if (argument == "--") {
            ++first;
            break;
        }
        if (argument == "--file" && first + 1 < argc)
            filePath = argv[++first];
        else if (argument == "--pattern" && first + 1 < argc)
            pattern = argv[++first];
        else {
            std::fprintf(stderr, "usage: %s [--file PATH] [--pattern TEXT] -- PROGRAM [ARGS...]\n", argv[0]);
            return 2;
        }
    }
    if (first >= argc) {
        std::fprintf(stderr, "%s: no program given\n", argv[0]);
        return 2;
    }

    // xcb_connect returns a connection object even on failure, hence the separate error check.
    xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "%s: cannot connect to the X server\n", argv[0]);
        return 1;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
    // Selected on the root window, this delivers map and unmap events of its direct children,
    // whichever client owns them. It is in place before the fork, so an early window is not
    // missed.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
    const xcb_atom_t pidAtom = internAtom(connection, "_NET_WM_PID");
    xcb_flush(connection);

    FileFollower follower(filePath);
    // One matcher per source, so the end of one stream and the start of the other cannot form a
    // false match. The shared flag limits the report to whichever source matches first.
    PatternMatcher fileMatcher(pattern);
    PatternMatcher outputMatcher(pattern);
    bool matched = false;

    int output[2];
    if (pipe2(output, O_CLOEXEC) != 0)
        return 1;
    // If the reader of the reports goes away, a write fails instead of killing this process before
    // it can end the program.
    std::signal(SIGPIPE, SIG_IGN);
    clock_gettime(CLOCK_MONOTONIC, &startTime);
    child = fork();
    if (child == 0) {
        // Set here and again in the parent, so the group exists whichever of the two runs first.
        setpgid(0, 0);
        // The duplicate does not inherit close-on-exec, so the program keeps its standard output
        // while both original pipe ends close at exec.
        dup2(output[1], STDOUT_FILENO);
        execvp(argv[first], argv + first);
        std::fprintf(stderr, "cannot start %s: %s\n", argv[first], std::strerror(errno));
        _exit(127);
    }
    setpgid(child, child);
    // With this copy open, the pipe would never report end of file.
    close(output[1]);
    report("pid %d\n", int(child));

    // The loop below addresses these by position: X server, program output, standard input, file
    // watch. The last is left out of the poll when no file is followed.
    std::vector<pollfd> fds{{xcb_get_file_descriptor(connection), POLLIN, 0},
                            {output[0], POLLIN, 0},
                            {STDIN_FILENO, POLLIN, 0},
                            {follower.descriptor(), POLLIN, 0}};
    std::string input;
    for (;;) {
        poll(fds.data(), fds[3].fd >= 0 ? 4 : 3, pollTimeoutMs);

        // Runs on every pass, whatever poll reported, because xcb may already have read events
        // into its own queue while waiting for a property reply.
        while (xcb_generic_event_t *event = xcb_poll_for_event(connection)) {
            // The top bit only marks events sent by another client, so it is masked off before
            // comparing.
            const uint8_t type = event->response_type & 0x7f;
            xcb_window_t window = XCB_WINDOW_NONE;
            if (type == XCB_MAP_NOTIFY)
                window = reinterpret_cast<xcb_map_notify_event_t *>(event)->window;
            else if (type == XCB_UNMAP_NOTIFY)
                window = reinterpret_cast<xcb_unmap_notify_event_t *>(event)->window;
            if (window != XCB_WINDOW_NONE) {
                // Taken before the property request, so its round trip is not counted.
                const double at = elapsedMs();
                if (windowPid(connection, window, pidAtom) == child)
                    report("%s %.3f %u\n", type == XCB_MAP_NOTIFY ? "map" : "unmap", at, window);
            }
            std::free(event);
        }
        if (xcb_connection_has_error(connection))
            break;

        if (fds[1].revents & (POLLIN | POLLHUP)) {
            char buffer[4096];
            const ssize_t count = read(output[0], buffer, sizeof buffer);
            if (count > 0) {
                if (outputMatcher.feed(buffer, size_t(count)) && !matched) {
                    matched = true;
                    report("match %.3f\n", elapsedMs());
                }
            } else {
                // A closed pipe would make poll return at once on every pass; a negative
                // descriptor is skipped.
                fds[1].fd = -1;
            }
        }
        if (fds[3].fd >= 0 && (fds[3].revents & POLLIN)) {
            const std::string text = follower.readNew();
            if (fileMatcher.feed(text.data(), text.size()) && !matched) {
                matched = true;
                report("match %.3f\n", elapsedMs());
            }
        }
        if (fds[2].revents & (POLLIN | POLLHUP)) {
            char buffer[256];
            const ssize_t count = read(STDIN_FILENO, buffer, sizeof buffer);
            if (count <= 0)
                break;
            // Input is accumulated because the word may arrive in pieces, such as "qu" and then
            // "it".
            input.append(buffer, size_t(count));
            if (input.find("quit") != std::string::npos)
                break;
        }

        int status = 0;
        if (waitpid(child, &status, WNOHANG) == child) {
            child = -1;
            // A death by signal is reported the way shells do: signal 9 gives 137.
            report("exit %d\n", WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
            xcb_disconnect(connection);
            return 0;
        }
    }
    // Reached on "quit", on end of input or when the X connection is lost, with the program not
    // yet reaped.
    endChild();
    report("exit ended\n");
    xcb_disconnect(connection);
    return 0;
}
