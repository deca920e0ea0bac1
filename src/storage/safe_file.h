#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace storage {

// The largest file taken for a text of the game's: far above any real one,
// and a bound on what a read holds in memory.
inline constexpr std::size_t kMaxFileBytes = 1024 * 1024;

// Every function here works under the lock between copies of the game
// (file_lock.h: a lock file's that only the file's writers can hold, or
// where none serves, such as in a read-only folder, the file's own): a read
// shared, after a bounded wait for a writer, and reading anyway once the
// wait is over; a write exclusive, failing when another copy of the game
// kept the lock for the whole wait. Once it holds the lock, each access
// checks that the path still names the file it opened, and starts again
// when another has taken its place. Links are followed to the file they
// name as resolveLinks follows them; a link it may not follow is taken as a
// file that cannot be read or written.
//
// New content is written to a temporary beside the file first: a hidden
// ".<name>.XXXXXX", created and locked by its writer under the lock file's
// lock. A temporary of this user's whose lock can be taken belongs to a
// writer that died, and each write that holds the lock file's lock removes
// such leftovers before it starts; other users' files are left alone.

// The whole content of a regular file of at most kMaxFileBytes; none when the
// path names no regular file, a larger one, or one that cannot be read. Never
// blocks, not even on a FIFO.
std::optional<std::string> readRegularFile(const std::string& path);

enum class Creation { Created, Existed, WriteFailed };

// Creates a file with the content where nothing is: the temporary is
// written, flushed and then put in place without replacing whatever may have
// appeared there meanwhile, and the folder is flushed. After a crash at any
// moment there is no file or the whole one. WriteFailed leaves no file.
// Throws FileError for the cause when the folder takes no new file.
Creation createFile(const std::string& path, std::string_view content);

// What an edit gives for the old content: the new content, and the blank
// that readers skip at the end of its last line (see below).
struct EditedContent {
    std::string content;
    std::string_view blank = " ";
};

// Replaces the file's content with edit(old content), the old content of a
// missing file being empty; the file keeps its mode, owner and group, its
// extended attributes (ACL, user.*, security.* and, for root, trusted.*),
// its attribute flags (chattr's) and its links. Fails (false) without
// touching anything when the file has no write bits (for root as well), is
// larger than kMaxFileBytes or the new content would be.
//
// Renamed over: the temporary takes on all of these and then the file's
// place, so that the file is at every moment wholly old or wholly new. Where
// no temporary can (a folder that takes no new file, a file with other
// links, one whose owner, an attribute or a flag the temporary cannot get,
// a file that cannot be renamed over, such as one mounted on its own; or
// where no lock file serves), the file is rewritten in place instead,
// which keeps its inode and with it all of these, in this order:
//   1. a file that grows is first extended with blanks, so that a full disk
//      fails before an old byte changes;
//   2. one write puts the new bytes from the first difference on, followed,
//      when the file shrinks, by blanks up to the old end;
//   3. a file that shrinks is cut to its new size; 4. it is flushed.
// A kill between these steps leaves the old text or the new one, maybe with
// blanks after it. The kernel splits a write at page boundaries only, so a
// kill during step 2 cannot mix old and new while the bytes from the first
// difference to the end lie in one 4 KiB page, as in any options file the
// game writes; in a larger file it can. A power cut before step 4 ends can
// leave any mix of old and new pages, as the disk may store them in any
// order.
//
// Returns false when the file could not be written: a file that did not exist
// is not left behind, no temporary is, and a file rewritten in place gets its
// old bytes and size back unless the disk refuses that as well. Returns true
// once the new content is in the file and flushed; a failed flush of the
// folder after the rename does not undo that.
bool replaceFileContent(const std::string& path, const std::function<EditedContent(const std::string&)>& edit);

}  // namespace storage
