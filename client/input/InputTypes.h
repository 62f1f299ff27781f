#pragma once
// Small enumerations shared by the input target, the native session
// client, the scene and the overlays. Plain values; any thread.

#include "client/input/SmallBitset.h"
#include "engine/QVInputBase.h" // INPUT_FORM

#include <cstdint>

// The style of a session, from the session request's "challengeStyle".
enum GameStyle : int32_t {
    GAME_STYLE_NONE = 0,
    GAME_STYLE_INTRO = 1, // a challenge
    GAME_STYLE_TOURNAMENT = 2,
    GAME_STYLE_TEST = 3,
};

// Which input came first and so owns player 0's side of the gamepads.
enum PlayerHostMode : int32_t {
    PLAYER_HOST_MODE_UNKNOWN = 0,
    PLAYER_HOST_MODE_GAMEPAD = 1, // the first input came from a gamepad
    // the keyboard, a pointer, the virtual joystick, an on-screen button or
    // a TV remote
    PLAYER_HOST_MODE_KEYBOARD = 2,
};

// Which mapping tables the input map uses: the game's or the virtual
// keyboard's. Any other value behaves as Game.
enum InputMapperMode : int32_t {
    INPUT_MAPPER_MODE_GAME = 0,
    INPUT_MAPPER_MODE_TYPING = 1,
};

// 1 parses the input map with recovery; any other value strictly.
enum InputParserErrorPolicy : int32_t {
    INPUT_PARSER_ERROR_POLICY_STRICT = 0,
    INPUT_PARSER_ERROR_POLICY_RECOVER = 1,
};

// The host keyboard's physical layout family; stored with the session.
enum KeyboardType : int32_t {
    KEYBOARD_TYPE_UNKNOWN = 0,
    KEYBOARD_TYPE_ANSI = 1,
    KEYBOARD_TYPE_ISO = 2,
    KEYBOARD_TYPE_JIS = 3,
};

// A set of input forms (bit f for INPUT_FORM f).
using InputFormSet = vortelune::SmallBitset<INPUT_FORM, unsigned short>;
// Touch, keyboard, gamepad, TV remote, mouse and pen: forms 1-6.
constexpr InputFormSet ALL_INPUT_FORMS = InputFormSet::FromBits(0x7E);
