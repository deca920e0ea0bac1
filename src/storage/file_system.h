#pragma once

#include <string>

#include "vocabulary/errors.h"

namespace storage {

// The process's current directory, byte for byte as the system gives it.
// Throws FileError ("Invalid filename", path not found) when the directory
// has been removed.
std::string currentDirectory();

// True when something other than a directory exists at the path (links
// followed).
bool fileExists(const std::string& path);

// The input/output error the run-time library reports for a system error
// number: "Invalid filename", "File access denied", "Too many open files",
// "Disk full", otherwise "I/O error <n>".
vocabulary::FileError fileErrorFor(int systemError);

// The directory part of a path, without its last separator: "." for a bare
// name, "/" for a name in the root.
std::string directoryOf(const std::string& path);

// The path a chain of symbolic links ends at; the end need not exist. A path
// that is no link comes back unchanged.
std::string resolveLinks(const std::string& path);

}  // namespace storage
