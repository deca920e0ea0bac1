#pragma once

#include <functional>
#include <optional>
#include <string>

namespace platform {

// The whole content of a regular file; none when the path names no regular
// file or it cannot be read. Never blocks, not even on a FIFO.
std::optional<std::string> readRegularFile(const std::string& path);

// Replaces the file's content with edit(old content), the old content of a
// missing file being empty. A link is followed to the file it names, and the
// file keeps its mode, owner and links.
// The new content goes into a copy beside the file that is renamed over it,
// so that the file is at every moment wholly old or wholly new. Where no copy
// can take the file's place (a directory that takes no new file, a file with
// other links or of another owner) the file is rewritten in place instead,
// which a system crash midway can leave mixed.
// Returns false when the file could not be written: a file that did not exist
// is not left behind, no copy is left behind, and a file rewritten in place
// gets its old bytes and size back unless the disk refuses that as well.
// Returns true once the new content is in the file and flushed; a failed
// flush of the directory after the rename does not undo that.
bool replaceFileContent(const std::string& path, const std::function<std::string(const std::string&)>& edit);

}  // namespace platform
