/*
 * Looks up single pixels of a stored picture and saves it as a PNG. Saving encodes the whole
 * picture in memory first, so an encoding failure touches no file. The bytes then go to a
 * temporary file, which is synced, closed and renamed, strictly in that order.
 */
#include "desktop/pixels.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

namespace sky::desktop {

std::array<uint8_t, 4> Pixels::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {0, 0, 0, 0};
    // Flips y, since rows are stored from the top: in a 3 x 4 picture, (1, 0) is in row 3, at byte
    // (3 * 3 + 1) * 4 = 40.
    const size_t i = (static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

bool Pixels::savePng(const std::string& path, std::string& error) const {
    if (width <= 0 || height <= 0) {
        error = path + ": there is no picture to write";
        return false;
    }
    std::string png;
    const auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<size_t>(size));
    };
    if (stbi_write_png_to_func(append, &png, width, height, 4, rgba.data(), width * 4) == 0) {
        error = path + ": the picture cannot be encoded";
        return false;
    }
    // Written beside the file and renamed over it once whole, so that a disk that fills up leaves
    // the old file (or none), never a picture cut short.
    const std::filesystem::path target(path);
    // Same directory as the target, because rename cannot cross file systems; the process id keeps
    // two processes off one part file.
    const std::filesystem::path part = target.string() + ".part-" + std::to_string(getpid());
    const auto fail = [&](const std::string& what) {
        // Formats errno before unlink can change it.
        error = path + ": " + what + " (" + std::strerror(errno) + ")";
        ::unlink(part.c_str());
        return false;
    };
    const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = path + ": cannot be created (" + std::strerror(errno) + ")";
        return false;
    }
    for (size_t done = 0; done < png.size();) {
        const ssize_t n = ::write(fd, png.data() + done, png.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ::close(fd);
            return fail("cannot be written whole");
        }
        // A write may take fewer bytes than asked, so the loop resumes after those taken.
        done += static_cast<size_t>(n);
    }
    // Flushed before the rename, so that after a crash the final name doesn't stand for data that
    // never reached the disk.
    if (::fsync(fd) != 0) {
        ::close(fd);
        return fail("cannot be written whole");
    }
    if (::close(fd) != 0) return fail("cannot be written whole");
    if (::rename(part.c_str(), target.c_str()) != 0) return fail("cannot be replaced");
    return true;
}

}  // namespace sky::desktop
