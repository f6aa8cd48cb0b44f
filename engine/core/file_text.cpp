/*
 * Reads a path whole into a string, or gives a short reason that completes a sentence about the
 * path. readWholeFile opens without blocking, asks fstat what it opened, and sends a FIFO to
 * readPipe, which polls between reads; a regular file is read in a growing buffer, and other kinds
 * are refused by name. Both readers collect into a local string and move it to `out` only on
 * success, so a failure leaves the caller's string as it was.
 */
#include "engine/core/file_text.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <algorithm>
#include <cstring>

namespace sky {
namespace {

// Limits each wait for data, not the whole read: a slow writer that keeps sending is never cut
// off.
constexpr int kPipeWaitMs = 5000;

// Null stands for a folder, which readWholeFile words differently from the other kinds.
const char* kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return nullptr;
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a plain file";
}

// Reads errno, so it must be called straight after the failing call, before anything else can
// change it.
std::string systemReason() { return std::string("cannot be read (") + std::strerror(errno) + ")"; }

std::string tooLarge(std::size_t maxBytes) { return "is larger than " + std::to_string(maxBytes) + " bytes"; }

// A FIFO is read as its writer fills it, up to the size limit, and given up when nothing comes
// for kPipeWaitMs (nobody writes to it).
bool readPipe(int fd, std::size_t maxBytes, std::string& out, std::string& why) {
    std::string text;
    char buffer[65536];
    for (;;) {
        pollfd ready{fd, POLLIN, 0};
        const int polled = ::poll(&ready, 1, kPipeWaitMs);
        if (polled < 0 && errno == EINTR) continue;
        if (polled < 0) {
            why = systemReason();
            return false;
        }
        if (polled == 0) {
            why = "is a FIFO that nothing was written to for " + std::to_string(kPipeWaitMs / 1000) + " s";
            return false;
        }
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // EAGAIN can come up because the descriptor is non-blocking; going back to poll starts a
        // fresh wait.
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) continue;
        if (n < 0) {
            why = systemReason();
            return false;
        }
        if (n == 0) break;
        // Checked before appending: with a limit of 10 and 8 bytes held, a read of 3 is refused.
        if (text.size() + static_cast<std::size_t>(n) > maxBytes) {
            why = tooLarge(maxBytes);
            return false;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    out = std::move(text);
    return true;
}

}  // namespace

bool readWholeFile(const std::string& path, std::size_t maxBytes, std::string& out, std::string& why) {
    // Non-blocking, so that opening a FIFO nobody writes to returns at once; fstat then refuses it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        why = systemReason();
        return false;
    }
    // Closes the descriptor on every return below, including the one through readPipe.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        why = systemReason();
        return false;
    }
    if (S_ISFIFO(info.st_mode)) return readPipe(fd, maxBytes, out, why);
    if (!S_ISREG(info.st_mode)) {
        const char* kind = kindOf(info.st_mode);
        why = kind ? std::string("is not a regular file (") + kind + ")" : "is a folder";
        return false;
    }
    const std::string limit = tooLarge(maxBytes);
    if (static_cast<unsigned long long>(info.st_size) > maxBytes) {
        why = limit;
        return false;
    }
    // The file may grow while it is read: never more than the limit is taken in.
    std::string text(static_cast<std::size_t>(info.st_size), '\0');
    std::size_t have = 0;
    for (;;) {
        // Growing before the read keeps its length above zero; a zero-length read would return 0
        // and pass for the end of the file, as with a file whose reported size is 0.
        if (have == text.size()) {
            if (text.size() > maxBytes) {
                why = limit;
                return false;
            }
            // The one byte beyond the limit tells a file of exactly maxBytes from a longer one. A
            // 100-byte file grows the buffer to 4096, the next read returns 0, and the text is cut
            // back to 100.
            text.resize(std::min(maxBytes + 1, std::max<std::size_t>(4096, text.size() * 2)));
        }
        const ssize_t n = ::read(fd, text.data() + have, text.size() - have);
        if (n < 0) {
            if (errno == EINTR) continue;
            why = systemReason();
            return false;
        }
        if (n == 0) break;
        have += static_cast<std::size_t>(n);
    }
    if (have > maxBytes) {
        why = limit;
        return false;
    }
    text.resize(have);
    out = std::move(text);
    return true;
}

}  // namespace sky
