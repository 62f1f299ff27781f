#pragma once
// The built-in game-controller mapping list, in SDL's mapping text form
// ("GUID,name,bindings,platform:<name>,"), one row per controller and
// platform ("Windows", "Mac OS X", "Linux", "Android", "iOS"). The SDL back
// end adds this platform's rows at start-up; the window library's gamepad
// support takes the same list (GetSDLMappingsText). Constant data; any
// thread.

#include <cstddef>
#include <string>

// The rows, ended by a null pointer.
const char* const* GetSDLMappings();
// Rows before the null pointer.
size_t GetSDLMappingCount();
// Every row, each followed by a newline (glfwUpdateGamepadMappings' form).
std::string GetSDLMappingsText();
// The value of a row's "platform:" field; empty when it has none.
std::string SDLMappingPlatform(const char* row);
