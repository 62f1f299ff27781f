#pragma once
// The z-orders of the main scene's layers under its "NativeNode": every
// visible item of a session hangs there at one of these, the web front end
// above them all. Plain values; any thread.

enum SCREEN_LAYERS : int {
    SCREEN_LAYER_GAME = 0, // the game picture
    SCREEN_LAYER_DEBUG = 2, // debug edit boxes and their text
    SCREEN_LAYER_TOUCH = 3, // touch buttons, virtual joystick
    SCREEN_LAYER_VIRTUAL_KEYBOARD = 4,
    SCREEN_LAYER_HUD = 5, // HUD roots, connection-strength indicator
    SCREEN_LAYER_AVATAR = 6,
    SCREEN_LAYER_CHALLENGE_INTRO = 7, // the challenge intro's grey-out
    SCREEN_LAYER_CHALLENGE_ANIMATION = 8,
    SCREEN_LAYER_WEBVIEW = 200, // the web front end ("UIWebView")
};
