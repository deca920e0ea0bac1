#pragma once

#include <optional>
#include <string>

#include "vocabulary/errors.h"

namespace storage {

// The process's current directory, byte for byte as the system gives it.
// Throws FileError ("Invalid filename", path not found) when the directory
// has been removed.
std::string currentDirectory();

// True when something other than a directory exists at the path (links
// followed), or a link that the game may not follow (see resolveLinks).
bool fileExists(const std::string& path);

// The input/output error the run-time library reports for a system error
// number: "Invalid filename", "File access denied", "Too many open files",
// "Disk full", otherwise "I/O error <n>".
vocabulary::FileError fileErrorFor(int systemError);

// The directory part of a path, without its last separator: "." for a bare
// name, "/" for a name in the root.
std::string directoryOf(const std::string& path);

// The last part of a path, after its last separator.
std::string baseNameOf(const std::string& path);

// True when the path names the open file itself (a link at its end not
// followed): false once another file has taken its place.
bool namesOpenFile(const std::string& path, int fd);

// The path a chain of symbolic links ends at; the end need not exist. A path
// that is no link comes back unchanged. Each link is followed as the kernel
// follows it with fs.protected_symlinks set, whatever that is set to: a link
// in a sticky folder that others may write to (such as /tmp) only when it is
// the follower's own or the folder owner's, since anyone may plant one
// there. None when such a link stands in the way: the game takes that as a
// file it may not read.
std::optional<std::string> resolveLinks(const std::string& path);

}  // namespace storage
