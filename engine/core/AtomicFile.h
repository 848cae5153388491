// Writes a whole file so that readers see either the old contents or the new, never a mix
// or an empty file: the data goes to a uniquely named temporary file beside the target,
// which is flushed to disk and renamed over it, and the folder is flushed after. Two
// processes writing the same file at once each use their own temporary file, so the last
// rename wins with a complete file.
//
// Temporaries are hidden and carry the writer's process id (".<name>.<pid>.XXXXXX.tmp"), so
// one left by a killed writer can be told from one still being written and removed later.
#pragma once

#include <functional>
#include <string>

namespace eng {

// True when `path` now holds `data`; false (and `why`, when given, says what failed) when it
// could not be written, in which case the old file is untouched and no temporary is left.
[[nodiscard]] bool writeFileAtomically(const std::string& path, const std::string& data,
                                       std::string* why = nullptr);

// Creates a new temporary file in `dir` for files called `name` and opens it for writing;
// returns its descriptor (and its path in `tmpPath`), or -1 with errno set.
int createTemporaryFile(const std::string& dir, const std::string& name, std::string* tmpPath);

// Writes all of `size` bytes to `fd`, flushes them to disk and closes `fd` (always, even
// when a step fails). False with errno set on failure.
[[nodiscard]] bool writeSyncAndClose(int fd, const void* data, size_t size);

// Flushes the folder entry of a file just renamed or linked into `dir`; failures are ignored
// (some file systems cannot sync a folder, and the file itself is already safe).
void syncFolder(const std::string& dir);

// Removes the temporaries createTemporaryFile made in `dir` for `name` whose writer is no
// longer running (or that are older than an hour, when the writer ran elsewhere), and every
// file for which `legacy` (given the file name) says it is an older kind of temporary of ours
// and that is more than a minute old. Returns how many were removed.
int removeStaleTemporaries(const std::string& dir, const std::string& name,
                           const std::function<bool(const std::string&)>& legacy = nullptr);

}  // namespace eng
