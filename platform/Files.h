#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/Result.h"

namespace km::platform {

// Whole files as bytes, addressed by UTF-8 paths. Backends: posix/ and win32/.
class FileSystem {
  public:
    virtual ~FileSystem() = default;

    // The directory that holds the running program, without a trailing separator.
    virtual std::string programDirectory() const = 0;
    // What goes between a directory and a file name: '\' on Windows, '/' elsewhere.
    virtual char pathSeparator() const = 0;

    virtual bool fileExists(std::string_view path) const = 0;
    // nullopt when the file cannot be read (missing, a directory, no access); `whyNot` then
    // says why, in words fit for a message box.
    virtual std::optional<std::string> read(std::string_view path, std::string& whyNot) const = 0;
    std::optional<std::string> readFile(std::string_view path) const {
        std::string ignored;
        return read(path, ignored);
    }
    // Replaces the file in one atomic step: the bytes go to a temporary file beside it, are
    // flushed to disk, and the temporary file is renamed over the old one. On failure the old
    // file is untouched and the temporary file is gone.
    virtual Status replaceFile(std::string_view path, std::string_view bytes) = 0;
    // Removes what a save of `path` killed halfway left beside it: only that save's own
    // temporary files, of processes that have ended, and only while the file is there. Every
    // save does it first; a program does it at its start.
    virtual void removeLeftoversOf(std::string_view path) = 0;
};

// A file in the directory of the running program, where both settings files live.
inline std::string pathBesideProgram(const FileSystem& files, std::string_view fileName) {
    std::string path = files.programDirectory();
    path += files.pathSeparator();
    path += fileName;
    return path;
}

}  // namespace km::platform
