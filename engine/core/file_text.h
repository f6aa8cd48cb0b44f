#pragma once
// Reading a whole file that a person or another program hands the game (a scene, a script, an input
// record): a regular file, or a FIFO another program writes the file into, up to a size the caller
// states. A device (/dev/zero), a folder, a socket, a file beyond the size or a FIFO that nothing is
// written to for 5 s is refused with a reason instead of blocking the game or filling its memory.
// A link is followed to what it names.
#include <cstddef>
#include <string>

namespace sky {

/// Reads the file at `path` whole into `out` when it holds at most `maxBytes` bytes. On anything
/// else returns false with `why`: "is a folder", "is not a regular file (a character device)",
/// "is larger than 4194304 bytes", "is a FIFO that nothing was written to for 5 s",
/// "cannot be read (No such file or directory)".
bool readWholeFile(const std::string& path, std::size_t maxBytes, std::string& out, std::string& why);

}  // namespace sky
