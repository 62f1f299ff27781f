#pragma once
// Starting the game engine's controllers for the Kite controller back end.
//
// StartEngineControllers: kite thread, once, after the window view has
// started GLFW (glfwInit loads GLFW's own gamepad database afresh) and
// before the first pass of the main loop. In order: the client's gamepad
// mapping list (GetSDLMappingsText) into GLFW's database, so GLFW's gamepads
// are the ones SDL's back end would map, the same way; the client's
// controller types and their names for the engine's type detection; the
// engine's discovery (the joystick callback, joysticks 1 to 4). Returns the
// source to hand to KiteController (PlatformController::Create with the Kite
// preference, then SetControllerSource), null when there is no Director.
// GLFW refusing the mapping list is logged and discovery still runs on
// GLFW's own database.

#include "client/controller/engine/EngineControllerSource.h"

#include <memory>

std::shared_ptr<EngineControllerSource> StartEngineControllers();
