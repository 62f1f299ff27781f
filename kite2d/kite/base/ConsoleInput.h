#pragma once
// The byte stream one debug-console client sends, cut into the units the
// console acts on. A plain parser (no sockets): the server appends whatever
// it received and takes units out until none is complete, so a client that
// sends half a line holds nobody up.
//
// Lines: a line ends at LF and holds at most 511 bytes; a longer one is cut
// there and the rest is the next line. When the LF comes after the sixth
// byte it stays part of the line (trimming removes it); within the first six
// it does not. Once commands are on (after the access token), a line whose
// first six bytes are "upload" takes the upload road instead: the seventh
// byte must be a blank (else UploadBadArgs); then the file name, at most 511
// bytes ended by a blank, where any of : / \ ? % * < > " | CR LF tab refuses
// it (UploadBadName, and what follows is read as lines again); then the data
// as groups of four bytes up to the LF (a short last group is dropped). At
// the end of the stream a partial line is a line and an upload ends.
//
// One owner thread (the console thread).

#include <cstddef>
#include <string>

namespace kite2d {

class ConsoleInput {
public:
    enum class UnitKind {
        Line, // text: the line
        UploadBadArgs, // "upload" not followed by a blank (that byte is used up)
        UploadBadName, // a forbidden byte in the name (used up)
        UploadName, // text: the name (possibly empty)
        UploadGroup, // text: four bytes of base64
        UploadEnd, // the LF (or the end of the stream) after the data
    };
    struct Unit {
        UnitKind kind = UnitKind::Line;
        std::string text;
    };

    static constexpr size_t kMaxLine = 511;
    static constexpr size_t kMaxName = 511;

    // Adds received bytes.
    void append(const char* data, size_t length);
    // The peer will send nothing more.
    void setEndOfStream() { _endOfStream = true; }
    bool endOfStream() const { return _endOfStream; }
    // Whether "upload" lines are recognised (off until the token was given).
    void setCommandMode(bool on) { _commandMode = on; }

    // The next complete unit; false when more bytes are needed (or, at the
    // end of the stream, when nothing is left).
    bool next(Unit* unit);

    // After UploadName: the file could not be made, so what follows the
    // name is read as lines.
    void abortUpload();
    // During the data: skip the rest of the upload's line (UploadEnd comes
    // at its LF).
    void discardUpload();
    // Starts reading an upload's name from the next byte (the table's
    // "upload" command reached by a line starting with other white space).
    void beginUpload();
    bool inUpload() const { return _state != State::Lines; }

    // Bytes received and not yet taken out as units.
    size_t pending() const { return _buffer.size() - _position; }

private:
    enum class State { Lines, UploadName, UploadData, Discard };

    bool nextLine(Unit* unit);
    bool nextNameUnit(Unit* unit);
    bool nextDataUnit(Unit* unit);
    bool nextDiscardUnit(Unit* unit);
    void consume(size_t count);

    std::string _buffer;
    size_t _position = 0;
    State _state = State::Lines;
    std::string _name; // the upload name read so far
    bool _endOfStream = false;
    bool _commandMode = false;
};

} // namespace kite2d
