#pragma once
// Profiler session files: the byte format, the file names and the date
// rules of pruning. Plain functions from bytes or text to a result, so the
// fuzz target and the tests call them directly; the folder itself is
// ProfilerSessionFolder.
//
// File: four little-endian u32 (magic 0x564F5254, version 1, history byte
// count rows x 132, time-stamp byte count rows x 4), the history rows, then
// the time stamps, all little-endian u32.

#include "app/profiler/ProfilerHistory.h"

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

namespace vortelune::profiler {

constexpr uint32_t kSessionMagic = 0x564F5254;
constexpr uint32_t kSessionVersion = 1;
constexpr size_t kSessionHeaderBytes = 16;
// Most rows a file may hold: far more than the 1800 any build records, and
// it bounds what a hostile file can make us allocate (about 9 MB).
constexpr uint32_t kMaxFileRows = 65536;
// File names are formatted into 256 bytes, the terminator included.
constexpr size_t kSessionNameBuffer = 256;
constexpr const char* kSessionSuffix = ".profile.bin";

// The bytes of a file holding the history's first `rows` rows (storage
// order) and their time stamps. rows must not exceed the history's.
std::vector<uint8_t> EncodeSessionFile(const ProfilerHistory& history, uint32_t rows);

struct SessionFileContents {
    std::vector<uint32_t> columns; // rows x 33
    std::vector<uint32_t> stamps; // rows
};

// Checks a whole file before anything is kept: magic, version, both counts
// whole rows of the same row count, 321 to 65536 rows, and the file exactly
// as long as the header says. False, with the reason in `why`, otherwise
// (`out` untouched).
bool DecodeSessionFile(const uint8_t* data, size_t size, SessionFileContents* out, std::string* why);

// The session id as it may stand in a file name: letters, digits and '-'
// kept, every other byte '-'.
std::string SafeSessionName(const std::string& sessionId);

// "<safe name>_DD_MM_YYYY_DOY.profile.bin" of the local time `when`, the name
// cut so the whole fits 255 bytes.
std::string SessionFileName(const std::string& sessionId, const std::tm& when);

// The file list's label of a path: no directory, no ".profile.bin", no
// last '_' field (day of the year): "S_05_03_2024". Empty when the path's
// name is too short to hold the suffix.
std::string SessionListLabel(const std::string& path);
// The session name of a label: the text before its first '_'.
std::string SessionListName(const std::string& label);

struct SessionFileDate {
    int day = 0, month = 0, year = 0, dayOfYear = 0;
};

// Reads the date of a file name of our own: the whole name must be
// "<letters, digits, '-'>_D_M_Y_DOY.profile.bin" with the four fields
// decimal, read from the end. False for any other name.
bool ParseSessionFileName(const std::string& name, SessionFileDate* date);

// Whether a file of that date is old enough to delete today: this year and
// more than 7 days before today, or an earlier year once today is past the
// year's 7th day.
bool IsSessionExpired(const SessionFileDate& file, int thisYear, int todayDayOfYear);

} // namespace vortelune::profiler
