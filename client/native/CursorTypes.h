#pragma once
// The pointer a game asks for: the cursor type byte of the server's input
// setup, as the input target hands it on (NativeVN::GetCursorType). The
// native client names it (GetCursorDescription) and the scene maps it to a
// mouse mode; a value not listed is the default pointer. Plain values; any
// thread.

enum CURSOR_TYPES : int {
    CURSOR_TYPE_DEFAULT = 0,
    CURSOR_TYPE_NONE = 1,
    CURSOR_TYPE_CROSSHAIR = 2,
    CURSOR_TYPE_HIDDEN_RAW = 3, // captured, with raw motion
    CURSOR_TYPE_HIDDEN_POINTER = 4, // captured
};
