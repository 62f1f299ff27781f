/*
 * Cuts the received bytes into lines and upload units, one for each successful call of next.
 * _state picks the reader: nextLine notices "upload" and switches to the name, the end of the name
 * switches to the data, and the LF after the data leads back to lines. A reader that lacks bytes
 * returns false and keeps its progress in _state, _position and _name, so the call can simply be
 * repeated after the next append.
 */
#include "kite/base/ConsoleInput.h"

#include <cstring>

namespace kite2d {

namespace {

constexpr char kUploadWord[] = "upload";
constexpr size_t kUploadWordLength = 6;
// The first bytes read of every line: an LF among them is not kept.
constexpr size_t kHeadLength = 6;
constexpr size_t kGroupLength = 4;

bool isForbiddenNameByte(char c) {
    switch (c) {
    case ':':
    case '/':
    case '\\':
    case '?':
    case '%':
    case '*':
    case '<':
    case '>':
    case '"':
    case '|':
    case '\r':
    case '\n':
    case '\t': return true;
    default: return false;
    }
}

} // namespace

void ConsoleInput::append(const char* data, size_t length) {
    if (length == 0)
        return;
    // Drop what was taken out before growing, so the buffer holds at most
    // one read's worth plus an unfinished line.
    if (_position > 0 && _position == _buffer.size()) {
        _buffer.clear();
        _position = 0;
    } else if (_position > 4096) {
        // Erasing moves the unread bytes to the front, so it waits until more than 4096 bytes have
        // been used up.
        _buffer.erase(0, _position);
        _position = 0;
    }
    _buffer.append(data, length);
}

// Only moves the read position, so pointers into the buffer stay good until the next append. The
// count must not exceed pending(), or that unsigned difference wraps around.
void ConsoleInput::consume(size_t count) { _position += count; }

bool ConsoleInput::next(Unit* unit) {
    switch (_state) {
    case State::Lines: return nextLine(unit);
    case State::UploadName: return nextNameUnit(unit);
    case State::UploadData: return nextDataUnit(unit);
    case State::Discard: return nextDiscardUnit(unit);
    }
    return false;
}

bool ConsoleInput::nextLine(Unit* unit) {
    const size_t available = pending();
    if (available == 0)
        return false;
    const char* bytes = _buffer.data() + _position;

    if (_commandMode && available >= kUploadWordLength && std::memcmp(bytes, kUploadWord, kUploadWordLength) == 0) {
        // The seventh byte decides between a name and UploadBadArgs, so exactly six bytes have to
        // wait for it unless the stream has ended.
        if (available == kUploadWordLength && !_endOfStream)
            return false;
        const bool blank = available > kUploadWordLength && bytes[kUploadWordLength] == ' ';
        consume(available > kUploadWordLength ? kUploadWordLength + 1 : kUploadWordLength);
        unit->text.clear();
        if (!blank) {
            unit->kind = UnitKind::UploadBadArgs;
            return true;
        }
        beginUpload();
        return nextNameUnit(unit);
    }

    const size_t window = available < kMaxLine ? available : kMaxLine;
    const void* lf = std::memchr(bytes, '\n', window);
    size_t take = 0;
    size_t keep = 0;
    if (lf != nullptr) {
        const size_t at = static_cast<const char*>(lf) - bytes;
        take = at + 1;
        // "help" has its LF at index 4 and comes out as 4 bytes; "version" has it at 7 and comes
        // out as 8, LF included. The LF is used up in both cases.
        keep = at < kHeadLength ? at : at + 1;
    } else if (available >= kMaxLine) {
        take = keep = kMaxLine;
    } else if (_endOfStream) {
        take = keep = available;
    } else {
        return false;
    }
    unit->kind = UnitKind::Line;
    unit->text.assign(bytes, keep);
    consume(take);
    return true;
}

void ConsoleInput::beginUpload() {
    _state = State::UploadName;
    _name.clear();
}

bool ConsoleInput::nextNameUnit(Unit* unit) {
    while (_name.size() < kMaxName) {
        if (pending() == 0) {
            if (!_endOfStream)
                return false;
            break;
        }
        const char c = _buffer[_position];
        consume(1);
        if (isForbiddenNameByte(c)) {
            _state = State::Lines;
            _name.clear();
            unit->kind = UnitKind::UploadBadName;
            unit->text.clear();
            return true;
        }
        if (c == ' ')
            break;
        _name.push_back(c);
    }
    // The state moves on before the caller sees the name, so abortUpload has to come before the
    // next call of next, or the bytes that follow are read as data.
    _state = State::UploadData;
    unit->kind = UnitKind::UploadName;
    unit->text.swap(_name);
    // The swap left the unit's former text in _name.
    _name.clear();
    return true;
}

bool ConsoleInput::nextDataUnit(Unit* unit) {
    const size_t available = pending();
    const char* bytes = _buffer.data() + _position;
    const size_t window = available < kGroupLength ? available : kGroupLength;
    const void* lf = std::memchr(bytes, '\n', window);
    // The LF is looked for before a group is taken, so no group contains one: "QUJDQU" and an LF
    // give the group "QUJD" and then UploadEnd, with "QU" dropped.
    if (lf != nullptr || (available < kGroupLength && _endOfStream)) {
        consume(lf != nullptr ? static_cast<const char*>(lf) - bytes + 1 : available);
        _state = State::Lines;
        unit->kind = UnitKind::UploadEnd;
        unit->text.clear();
        return true;
    }
    if (available < kGroupLength)
        return false;
    unit->kind = UnitKind::UploadGroup;
    unit->text.assign(bytes, kGroupLength);
    consume(kGroupLength);
    return true;
}

bool ConsoleInput::nextDiscardUnit(Unit* unit) {
    const size_t available = pending();
    const char* bytes = _buffer.data() + _position;
    const void* lf = std::memchr(bytes, '\n', available);
    if (lf == nullptr) {
        // Skipped bytes are used up at once, so a long unwanted upload does not pile up in the
        // buffer.
        consume(available);
        if (!_endOfStream)
            return false;
    } else {
        consume(static_cast<const char*>(lf) - bytes + 1);
    }
    _state = State::Lines;
    unit->kind = UnitKind::UploadEnd;
    unit->text.clear();
    return true;
}

void ConsoleInput::abortUpload() {
    _state = State::Lines;
    _name.clear();
}

void ConsoleInput::discardUpload() {
    // Outside the data this must change nothing, or Discard would swallow the client's next line.
    if (_state == State::UploadData)
        _state = State::Discard;
}

} // namespace kite2d
