#pragma once
// Opening a file for reading by a name someone else can reuse (a settings
// file in the user's folders): what stands under the name is checked before
// a byte is read. No state, nothing logged; any thread.

#include <string>
#include <sys/types.h>

// Opens `path` for reading when it is a regular file. Non-blocking, so a
// FIFO under the name cannot hang the caller; never through a symbolic link
// as the last part of the path; close-on-exec. The type is checked on the
// open descriptor, so nothing can be swapped in between.
// Returns the descriptor (still non-blocking, which changes nothing for a
// regular file) with its size in *size when given, or -1: then *absent says
// nothing is at the path (or a file stands where one of its folders
// belongs), and otherwise *why what is there instead ("is a symbolic link
// (not followed)", "is not a regular file", "cannot be read: <error>").
int OSAOpenRegularFile(const std::string& path, bool* absent, std::string* why, off_t* size = nullptr);
