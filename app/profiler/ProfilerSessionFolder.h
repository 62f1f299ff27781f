#pragma once
// The folder of profiler session files: "profiler/" under the engine's
// writable path (the XDG cache), made 0700 on first use since the files
// hold timings of the user's sessions. Saving, listing, reading and pruning
// go through here; the format is ProfilerSessionFile.
//
// Kite thread (the overlay's); blocking file I/O of at most a few hundred
// kilobytes per call.

#include "app/profiler/ProfilerSessionFile.h"

#include <ctime>
#include <functional>
#include <string>
#include <vector>

namespace vortelune::profiler {

// The local time now; the default reads time() through localtime_r.
using LocalTimeSource = std::function<std::tm()>;
std::tm LocalTimeNow();

class ProfilerSessionFolder {
public:
    // writablePath: the engine's writable path ("" when none is safe, and
    // then nothing is saved or listed); empty clock: LocalTimeNow.
    ProfilerSessionFolder(std::string writablePath, LocalTimeSource clock = {});

    // ".../profiler/" (with the slash), made 0700 when missing; "" when it
    // cannot be had or is not a directory of its own (a link, a file).
    std::string Path() const;

    // Writes the history's first `rows` rows under the session's file name
    // for today; returns the full path, or "" when the file cannot be
    // written (nothing is logged: the overlay is a developer aid).
    std::string Save(const std::string& sessionId, const ProfilerHistory& history, uint32_t rows) const;

    // Full paths of the folder's entries whose name holds ".profile.bin", in
    // listing order.
    std::vector<std::string> List() const;

    // Reads and checks one regular file (DecodeSessionFile), not through a
    // link, and only up to the largest size a file may have. False, with the
    // reason in `why`, for a file that cannot be read or does not pass.
    bool Read(const std::string& path, SessionFileContents* out, std::string* why) const;

    // Deletes the expired files among the folder's regular files whose whole
    // name is one of ours (ParseSessionFileName); links, folders and other
    // names are left alone. Returns the count deleted.
    int Prune() const;

    std::tm Now() const { return m_clock(); }

private:
    std::string m_writablePath;
    LocalTimeSource m_clock;
};

} // namespace vortelune::profiler
