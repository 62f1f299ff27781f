// The built-in controller mapping list. Each row is SDL's game-controller
// mapping text: the device GUID (bus, vendor, product, version and driver
// fields, little-endian), the name, the bindings and its platform. The
// names of the TV remotes are the ones GetControllerType knows.
#include "client/controller/SDLMappings.h"

#include <cstring>

namespace {

// Adjacent literals join into one row; the comma outside the quotes ends it. Leaving that comma
// out would merge two rows without a compile error. In the bindings, bN is a button, aN an axis,
// +aN or -aN half an axis, and hN.M hat N with direction M: 1 up, 2 right, 4 down, 8 left. Some
// Windows rows bind both triggers to the two halves of a2. Rows for simple pads bind no sticks or
// triggers, so those values never change. touchpad and misc1 produce buttons above 14, which
// SDLController::Button drops.
const char* const kMappings[] = {
    // Windows
    "78696e70757401000000000000000000,XInput "
    "Controller,a:b0,b:b1,back:b6,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b10,leftshoulder:b4,leftstick:"
    "b8,lefttrigger:a2,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b9,righttrigger:a5,rightx:a3,righty:a4,start:b7,x:"
    "b2,y:b3,platform:Windows,",
    "78696e70757403000000000000000000,XInput "
    "Wheel,a:b0,b:b1,back:b6,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b10,leftshoulder:b4,leftstick:b8,"
    "lefttrigger:a2,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b9,righttrigger:a5,rightx:a3,righty:a4,start:b7,x:b2,"
    "y:b3,platform:Windows,",
    "78696e70757405000000000000000000,XInput Arcade "
    "Stick,a:b0,b:b1,back:b6,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b10,leftshoulder:b4,leftstick:b8,"
    "lefttrigger:a2,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b9,righttrigger:a5,rightx:a3,righty:a4,start:b7,x:b2,"
    "y:b3,platform:Windows,",
    "030000004c0500006802000000000000,PS3 "
    "Controller,a:b14,b:b13,back:b0,dpdown:b6,dpleft:b7,dpright:b5,dpup:b4,guide:b16,leftshoulder:b10,leftstick:b1,"
    "lefttrigger:b8,leftx:a0,lefty:a1,rightshoulder:b11,rightstick:b2,righttrigger:b9,rightx:a2,righty:a3,start:b3,x:"
    "b15,y:b12,platform:Windows,",
    "030000004c050000c405000000000000,PS4 "
    "Controller,a:b1,b:b2,back:b8,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b12,leftshoulder:b4,leftstick:"
    "b10,lefttrigger:a3,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b11,righttrigger:a4,rightx:a2,righty:a5,start:b9,"
    "touchpad:b13,x:b0,y:b3,platform:Windows,",
    "030000004c050000cc09000000000000,PS4 "
    "Controller,a:b1,b:b2,back:b8,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b12,leftshoulder:b4,leftstick:"
    "b10,lefttrigger:a3,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b11,righttrigger:a4,rightx:a2,righty:a5,start:b9,"
    "touchpad:b13,x:b0,y:b3,platform:Windows,",
    "030000004c050000a00b000000000000,PS4 "
    "Controller,a:b1,b:b2,back:b8,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b12,leftshoulder:b4,leftstick:"
    "b10,lefttrigger:a3,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b11,righttrigger:a4,rightx:a2,righty:a5,start:b9,"
    "touchpad:b13,x:b0,y:b3,platform:Windows,",
    "030000004c050000e60c000000000000,PS5 "
    "Controller,a:b1,b:b2,back:b8,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b12,leftshoulder:b4,leftstick:"
    "b10,lefttrigger:a3,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b11,righttrigger:a4,rightx:a2,righty:a5,start:b9,"
    "touchpad:b13,x:b0,y:b3,platform:Windows,",
    "030000004c050000f20d000000000000,PS5 "
    "Controller,a:b1,b:b2,back:b8,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b12,leftshoulder:b4,leftstick:"
    "b10,lefttrigger:a3,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b11,righttrigger:a4,rightx:a2,righty:a5,start:b9,"
    "touchpad:b13,x:b0,y:b3,platform:Windows,",
    "030000007e0500000920000000000000,Nintendo Switch Pro "
    "Controller,a:b1,b:b0,back:b8,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b12,leftshoulder:b4,leftstick:"
    "b10,lefttrigger:b6,leftx:a0,lefty:a1,misc1:b13,rightshoulder:b5,rightstick:b11,righttrigger:b7,rightx:a2,righty:"
    "a3,start:b9,x:b3,y:b2,platform:Windows,",
    "030000000d0f0000c100000000000000,HORIPAD for Nintendo "
    "Switch,a:b1,b:b0,back:b8,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b12,leftshoulder:b4,leftstick:b10,"
    "lefttrigger:b6,leftx:a0,lefty:a1,misc1:b13,rightshoulder:b5,rightstick:b11,righttrigger:b7,rightx:a2,righty:a3,"
    "start:b9,x:b3,y:b2,platform:Windows,",
    "030000000d0f00009200000000000000,HORI Pokken Tournament DX Pro "
    "Pad,a:b1,b:b0,back:b8,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b12,leftshoulder:b4,leftstick:b10,"
    "lefttrigger:b6,leftx:a0,lefty:a1,misc1:b13,rightshoulder:b5,rightstick:b11,righttrigger:b7,rightx:a2,righty:a3,"
    "start:b9,x:b3,y:b2,platform:Windows,",
    "03000000d620000011a7000000000000,PowerA Nintendo Switch "
    "Controller,a:b1,b:b0,back:b8,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b12,leftshoulder:b4,leftstick:"
    "b10,lefttrigger:b6,leftx:a0,lefty:a1,misc1:b13,rightshoulder:b5,rightstick:b11,righttrigger:b7,rightx:a2,righty:"
    "a3,start:b9,x:b3,y:b2,platform:Windows,",
    "030000006d04000016c2000000000000,Logitech Dual "
    "Action,a:b1,b:b2,back:b8,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,leftshoulder:b4,leftstick:b10,lefttrigger:"
    "b6,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b11,righttrigger:b7,rightx:a2,righty:a3,start:b9,x:b0,y:b3,"
    "platform:Windows,",
    "030000006d04000018c2000000000000,Logitech RumblePad "
    "2,a:b1,b:b2,back:b8,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,leftshoulder:b4,leftstick:b10,lefttrigger:b6,"
    "leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b11,righttrigger:b7,rightx:a2,righty:a3,start:b9,x:b0,y:b3,platform:"
    "Windows,",
    "030000006d04000019c2000000000000,Logitech Cordless RumblePad "
    "2,a:b1,b:b2,back:b8,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,leftshoulder:b4,leftstick:b10,lefttrigger:b6,"
    "leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b11,righttrigger:b7,rightx:a2,righty:a3,start:b9,x:b0,y:b3,platform:"
    "Windows,",
    "03000000c82d00000161000000000000,8BitDo SN30 "
    "Pro,a:b1,b:b0,back:b10,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b12,leftshoulder:b6,leftstick:b13,"
    "lefttrigger:b8,leftx:a0,lefty:a1,rightshoulder:b7,rightstick:b14,righttrigger:b9,rightx:a3,righty:a4,start:b11,x:"
    "b4,y:b3,platform:Windows,",
    "03000000c82d00000160000000000000,8BitDo SN30 "
    "Pro,a:b1,b:b0,back:b10,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b12,leftshoulder:b6,leftstick:b13,"
    "lefttrigger:b8,leftx:a0,lefty:a1,rightshoulder:b7,rightstick:b14,righttrigger:b9,rightx:a3,righty:a4,start:b11,x:"
    "b4,y:b3,platform:Windows,",
    "03000000c82d00000631000000000000,8BitDo Pro "
    "2,a:b1,b:b0,back:b10,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b12,leftshoulder:b6,leftstick:b13,"
    "lefttrigger:b8,leftx:a0,lefty:a1,rightshoulder:b7,rightstick:b14,righttrigger:b9,rightx:a3,righty:a4,start:b11,x:"
    "b4,y:b3,platform:Windows,",
    "03000000c82d00000061000000000000,8BitDo SF30 "
    "Pro,a:b1,b:b0,back:b10,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b12,leftshoulder:b6,leftstick:b13,"
    "lefttrigger:b8,leftx:a0,lefty:a1,rightshoulder:b7,rightstick:b14,righttrigger:b9,rightx:a3,righty:a4,start:b11,x:"
    "b4,y:b3,platform:Windows,",
    "03000000c82d00001590000000000000,8BitDo N30 Pro "
    "2,a:b1,b:b0,back:b10,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b12,leftshoulder:b6,leftstick:b13,"
    "lefttrigger:b8,leftx:a0,lefty:a1,rightshoulder:b7,rightstick:b14,righttrigger:b9,rightx:a3,righty:a4,start:b11,x:"
    "b4,y:b3,platform:Windows,",
    "03000000321500000010000000000000,Razer "
    "Raiju,a:b1,b:b2,back:b8,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b12,leftshoulder:b4,leftstick:b10,"
    "lefttrigger:a3,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b11,righttrigger:a4,rightx:a2,righty:a5,start:b9,"
    "touchpad:b13,x:b0,y:b3,platform:Windows,",
    "03000000790000001100000000000000,Retro USB "
    "Gamepad,a:b1,b:b2,back:b8,dpdown:+a1,dpleft:-a0,dpright:+a0,dpup:-a1,leftshoulder:b4,rightshoulder:b5,start:b9,x:"
    "b0,y:b3,platform:Windows,",
    "03000000830500006020000000000000,iBuffalo SNES "
    "Controller,a:b1,b:b2,back:b8,dpdown:+a1,dpleft:-a0,dpright:+a0,dpup:-a1,leftshoulder:b4,rightshoulder:b5,start:b9,"
    "x:b0,y:b3,platform:Windows,",
    "03000000bd12000015d0000000000000,Generic SNES "
    "Controller,a:b1,b:b2,back:b8,dpdown:+a1,dpleft:-a0,dpright:+a0,dpup:-a1,leftshoulder:b4,rightshoulder:b5,start:b9,"
    "x:b0,y:b3,platform:Windows,",
    "03000000100800000100000000000000,Generic Twin USB "
    "Gamepad,a:b1,b:b2,back:b8,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,leftshoulder:b4,leftstick:b10,"
    "lefttrigger:b6,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b11,righttrigger:b7,rightx:a2,righty:a3,start:b9,x:"
    "b0,y:b3,platform:Windows,",
    "030000001008000001e5000000000000,Generic SNES USB "
    "Gamepad,a:b1,b:b2,back:b8,dpdown:+a1,dpleft:-a0,dpright:+a0,dpup:-a1,leftshoulder:b4,rightshoulder:b5,start:b9,x:"
    "b0,y:b3,platform:Windows,",
    "03000000550900001072000000000000,NVIDIA "
    "Controller,a:b0,b:b1,back:b6,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b8,leftshoulder:b4,leftstick:b9,"
    "lefttrigger:-a2,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b10,righttrigger:+a2,rightx:a3,righty:a4,start:b7,x:"
    "b2,y:b3,platform:Windows,",
    "03000000550900001472000000000000,NVIDIA "
    "Controller,a:b0,b:b1,back:b6,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b8,leftshoulder:b4,leftstick:b9,"
    "lefttrigger:-a2,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b10,righttrigger:+a2,rightx:a3,righty:a4,start:b7,x:"
    "b2,y:b3,platform:Windows,",
    // Mac OS X
    "030000005e0400008e02000000010000,Xbox 360 "
    "Controller,a:b0,b:b1,back:b9,dpdown:b12,dpleft:b13,dpright:b14,dpup:b11,guide:b10,leftshoulder:b4,leftstick:b6,"
    "lefttrigger:a2,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b7,righttrigger:a5,rightx:a3,righty:a4,start:b8,x:b2,"
    "y:b3,platform:Mac OS X,",
    "030000005e0400008f02000000010000,Xbox 360 Wireless "
    "Controller,a:b0,b:b1,back:b9,dpdown:b12,dpleft:b13,dpright:b14,dpup:b11,guide:b10,leftshoulder:b4,leftstick:b6,"
    "lefttrigger:a2,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b7,righttrigger:a5,rightx:a3,righty:a4,start:b8,x:b2,"
    "y:b3,platform:Mac OS X,",
    "030000005e0400001907000000010000,Xbox 360 Wireless "
    "Receiver,a:b0,b:b1,back:b9,dpdown:b12,dpleft:b13,dpright:b14,dpup:b11,guide:b10,leftshoulder:b4,leftstick:b6,"
    "lefttrigger:a2,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b7,righttrigger:a5,rightx:a3,righty:a4,start:b8,x:b2,"
    "y:b3,platform:Mac OS X,",
    "030000005e040000d102000000010000,Xbox One "
    "Controller,a:b0,b:b1,back:b9,dpdown:b12,dpleft:b13,dpright:b14,dpup:b11,guide:b10,leftshoulder:b4,leftstick:b6,"
    "lefttrigger:a2,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b7,righttrigger:a5,rightx:a3,righty:a4,start:b8,x:b2,"
    "y:b3,platform:Mac OS X,",
    "030000005e040000dd02000000010000,Xbox One "
    "Controller,a:b0,b:b1,back:b9,dpdown:b12,dpleft:b13,dpright:b14,dpup:b11,guide:b10,leftshoulder:b4,leftstick:b6,"
    "lefttrigger:a2,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b7,righttrigger:a5,rightx:a3,righty:a4,start:b8,x:b2,"
    "y:b3,platform:Mac OS X,",
    "030000005e040000e302000000010000,Xbox One Elite "
    "Controller,a:b0,b:b1,back:b9,dpdown:b12,dpleft:b13,dpright:b14,dpup:b11,guide:b10,leftshoulder:b4,leftstick:b6,"
    "lefttrigger:a2,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b7,righttrigger:a5,rightx:a3,righty:a4,start:b8,x:b2,"
    "y:b3,platform:Mac OS X,",
    "030000005e040000ea02000000010000,Xbox One S "
    "Controller,a:b0,b:b1,back:b9,dpdown:b12,dpleft:b13,dpright:b14,dpup:b11,guide:b10,leftshoulder:b4,leftstick:b6,"
    "lefttrigger:a2,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b7,righttrigger:a5,rightx:a3,righty:a4,start:b8,x:b2,"
    "y:b3,platform:Mac OS X,",
    "030000005e040000000b000000010000,Xbox One Elite 2 "
    "Controller,a:b0,b:b1,back:b9,dpdown:b12,dpleft:b13,dpright:b14,dpup:b11,guide:b10,leftshoulder:b4,leftstick:b6,"
    "lefttrigger:a2,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b7,righttrigger:a5,rightx:a3,righty:a4,start:b8,x:b2,"
    "y:b3,platform:Mac OS X,",
    "030000005e040000120b000000010000,Xbox Series X "
    "Controller,a:b0,b:b1,back:b9,dpdown:b12,dpleft:b13,dpright:b14,dpup:b11,guide:b10,leftshoulder:b4,leftstick:b6,"
    "lefttrigger:a2,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b7,righttrigger:a5,rightx:a3,righty:a4,start:b8,x:b2,"
    "y:b3,platform:Mac OS X,",
    "030000005e040000130b000000010000,Xbox Series X "
    "Controller,a:b0,b:b1,back:b9,dpdown:b12,dpleft:b13,dpright:b14,dpup:b11,guide:b10,leftshoulder:b4,leftstick:b6,"
    "lefttrigger:a2,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b7,righttrigger:a5,rightx:a3,righty:a4,start:b8,x:b2,"
    "y:b3,platform:Mac OS X,",
    "030000004c0500006802000000010000,PS3 "
    "Controller,a:b14,b:b13,back:b0,dpdown:b6,dpleft:b7,dpright:b5,dpup:b4,guide:b16,leftshoulder:b10,leftstick:b1,"
    "lefttrigger:a4,leftx:a0,lefty:a1,rightshoulder:b11,rightstick:b2,righttrigger:a5,rightx:a2,righty:a3,start:b3,x:"
    "b15,y:b12,platform:Mac OS X,",
    "030000004c050000c405000000010000,PS4 "
    "Controller,a:b1,b:b2,back:b8,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b12,leftshoulder:b4,leftstick:"
    "b10,lefttrigger:a3,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b11,righttrigger:a4,rightx:a2,righty:a5,start:b9,"
    "touchpad:b13,x:b0,y:b3,platform:Mac OS X,",
    "030000004c050000cc09000000010000,PS4 "
    "Controller,a:b1,b:b2,back:b8,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b12,leftshoulder:b4,leftstick:"
    "b10,lefttrigger:a3,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b11,righttrigger:a4,rightx:a2,righty:a5,start:b9,"
    "touchpad:b13,x:b0,y:b3,platform:Mac OS X,",
    "030000004c050000a00b000000010000,PS4 "
    "Controller,a:b1,b:b2,back:b8,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b12,leftshoulder:b4,leftstick:"
    "b10,lefttrigger:a3,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b11,righttrigger:a4,rightx:a2,righty:a5,start:b9,"
    "touchpad:b13,x:b0,y:b3,platform:Mac OS X,",
    "030000004c050000e60c000000010000,PS5 "
    "Controller,a:b1,b:b2,back:b8,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b12,leftshoulder:b4,leftstick:"
    "b10,lefttrigger:a3,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b11,righttrigger:a4,rightx:a2,righty:a5,start:b9,"
    "touchpad:b13,x:b0,y:b3,platform:Mac OS X,",
    "030000004c050000f20d000000010000,PS5 "
    "Controller,a:b1,b:b2,back:b8,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b12,leftshoulder:b4,leftstick:"
    "b10,lefttrigger:a3,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b11,righttrigger:a4,rightx:a2,righty:a5,start:b9,"
    "touchpad:b13,x:b0,y:b3,platform:Mac OS X,",
    "030000007e0500000920000000010000,Nintendo Switch Pro "
    "Controller,a:b1,b:b0,back:b8,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b12,leftshoulder:b4,leftstick:"
    "b10,lefttrigger:b6,leftx:a0,lefty:a1,misc1:b13,rightshoulder:b5,rightstick:b11,righttrigger:b7,rightx:a2,righty:"
    "a3,start:b9,x:b3,y:b2,platform:Mac OS X,",
    "030000000d0f0000c100000000010000,HORIPAD for Nintendo "
    "Switch,a:b1,b:b0,back:b8,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b12,leftshoulder:b4,leftstick:b10,"
    "lefttrigger:b6,leftx:a0,lefty:a1,misc1:b13,rightshoulder:b5,rightstick:b11,righttrigger:b7,rightx:a2,righty:a3,"
    "start:b9,x:b3,y:b2,platform:Mac OS X,",
    "030000000d0f00009200000000010000,HORI Pokken Tournament DX Pro "
    "Pad,a:b1,b:b0,back:b8,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b12,leftshoulder:b4,leftstick:b10,"
    "lefttrigger:b6,leftx:a0,lefty:a1,misc1:b13,rightshoulder:b5,rightstick:b11,righttrigger:b7,rightx:a2,righty:a3,"
    "start:b9,x:b3,y:b2,platform:Mac OS X,",
    "03000000d620000011a7000000010000,PowerA Nintendo Switch "
    "Controller,a:b1,b:b0,back:b8,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b12,leftshoulder:b4,leftstick:"
    "b10,lefttrigger:b6,leftx:a0,lefty:a1,misc1:b13,rightshoulder:b5,rightstick:b11,righttrigger:b7,rightx:a2,righty:"
    "a3,start:b9,x:b3,y:b2,platform:Mac OS X,",
    "030000006d04000016c2000000010000,Logitech Dual "
    "Action,a:b1,b:b2,back:b8,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,leftshoulder:b4,leftstick:b10,lefttrigger:"
    "b6,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b11,righttrigger:b7,rightx:a2,righty:a3,start:b9,x:b0,y:b3,"
    "platform:Mac OS X,",
    "030000006d04000018c2000000010000,Logitech RumblePad "
    "2,a:b1,b:b2,back:b8,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,leftshoulder:b4,leftstick:b10,lefttrigger:b6,"
    "leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b11,righttrigger:b7,rightx:a2,righty:a3,start:b9,x:b0,y:b3,platform:"
    "Mac OS X,",
    "030000006d04000019c2000000010000,Logitech Cordless RumblePad "
    "2,a:b1,b:b2,back:b8,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,leftshoulder:b4,leftstick:b10,lefttrigger:b6,"
    "leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b11,righttrigger:b7,rightx:a2,righty:a3,start:b9,x:b0,y:b3,platform:"
    "Mac OS X,",
    "030000006d0400001dc2000000010000,Logitech F310 Gamepad "
    "(XInput),a:b0,b:b1,back:b9,dpdown:b12,dpleft:b13,dpright:b14,dpup:b11,guide:b10,leftshoulder:b4,leftstick:b6,"
    "lefttrigger:a2,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b7,righttrigger:a5,rightx:a3,righty:a4,start:b8,x:b2,"
    "y:b3,platform:Mac OS X,",
    "030000006d0400001ec2000000010000,Logitech F510 Gamepad "
    "(XInput),a:b0,b:b1,back:b9,dpdown:b12,dpleft:b13,dpright:b14,dpup:b11,guide:b10,leftshoulder:b4,leftstick:b6,"
    "lefttrigger:a2,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b7,righttrigger:a5,rightx:a3,righty:a4,start:b8,x:b2,"
    "y:b3,platform:Mac OS X,",
    "030000006d0400001fc2000000010000,Logitech F710 Gamepad "
    "(XInput),a:b0,b:b1,back:b9,dpdown:b12,dpleft:b13,dpright:b14,dpup:b11,guide:b10,leftshoulder:b4,leftstick:b6,"
    "lefttrigger:a2,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b7,righttrigger:a5,rightx:a3,righty:a4,start:b8,x:b2,"
    "y:b3,platform:Mac OS X,",
    "03000000c82d00000161000000010000,8BitDo SN30 "
    "Pro,a:b1,b:b0,back:b10,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b12,leftshoulder:b6,leftstick:b13,"
    "lefttrigger:b8,leftx:a0,lefty:a1,rightshoulder:b7,rightstick:b14,righttrigger:b9,rightx:a3,righty:a4,start:b11,x:"
    "b4,y:b3,platform:Mac OS X,",
    "03000000c82d00000160000000010000,8BitDo SN30 "
    "Pro,a:b1,b:b0,back:b10,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b12,leftshoulder:b6,leftstick:b13,"
    "lefttrigger:b8,leftx:a0,lefty:a1,rightshoulder:b7,rightstick:b14,righttrigger:b9,rightx:a3,righty:a4,start:b11,x:"
    "b4,y:b3,platform:Mac OS X,",
    "03000000c82d00000631000000010000,8BitDo Pro "
    "2,a:b1,b:b0,back:b10,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b12,leftshoulder:b6,leftstick:b13,"
    "lefttrigger:b8,leftx:a0,lefty:a1,rightshoulder:b7,rightstick:b14,righttrigger:b9,rightx:a3,righty:a4,start:b11,x:"
    "b4,y:b3,platform:Mac OS X,",
    "03000000c82d00000061000000010000,8BitDo SF30 "
    "Pro,a:b1,b:b0,back:b10,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b12,leftshoulder:b6,leftstick:b13,"
    "lefttrigger:b8,leftx:a0,lefty:a1,rightshoulder:b7,rightstick:b14,righttrigger:b9,rightx:a3,righty:a4,start:b11,x:"
    "b4,y:b3,platform:Mac OS X,",
    "03000000c82d00001590000000010000,8BitDo N30 Pro "
    "2,a:b1,b:b0,back:b10,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b12,leftshoulder:b6,leftstick:b13,"
    "lefttrigger:b8,leftx:a0,lefty:a1,rightshoulder:b7,rightstick:b14,righttrigger:b9,rightx:a3,righty:a4,start:b11,x:"
    "b4,y:b3,platform:Mac OS X,",
    "030000006f0e00001302000000010000,Afterglow Gamepad for Xbox "
    "360,a:b0,b:b1,back:b9,dpdown:b12,dpleft:b13,dpright:b14,dpup:b11,guide:b10,leftshoulder:b4,leftstick:b6,"
    "lefttrigger:a2,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b7,righttrigger:a5,rightx:a3,righty:a4,start:b8,x:b2,"
    "y:b3,platform:Mac OS X,",
    "030000006f0e0000a402000000010000,PDP Wired Controller for Xbox "
    "One,a:b0,b:b1,back:b9,dpdown:b12,dpleft:b13,dpright:b14,dpup:b11,guide:b10,leftshoulder:b4,leftstick:b6,"
    "lefttrigger:a2,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b7,righttrigger:a5,rightx:a3,righty:a4,start:b8,x:b2,"
    "y:b3,platform:Mac OS X,",
    "03000000c62400000053000000010000,PowerA Mini Pro "
    "Ex,a:b0,b:b1,back:b9,dpdown:b12,dpleft:b13,dpright:b14,dpup:b11,guide:b10,leftshoulder:b4,leftstick:b6,"
    "lefttrigger:a2,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b7,righttrigger:a5,rightx:a3,righty:a4,start:b8,x:b2,"
    "y:b3,platform:Mac OS X,",
    "03000000c62400003a54000000010000,PowerA Xbox One Wired "
    "Controller,a:b0,b:b1,back:b9,dpdown:b12,dpleft:b13,dpright:b14,dpup:b11,guide:b10,leftshoulder:b4,leftstick:b6,"
    "lefttrigger:a2,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b7,righttrigger:a5,rightx:a3,righty:a4,start:b8,x:b2,"
    "y:b3,platform:Mac OS X,",
    "0300000032150000000a000000010000,Razer Atrox Arcade "
    "Stick,a:b0,b:b1,back:b9,dpdown:b12,dpleft:b13,dpright:b14,dpup:b11,guide:b10,leftshoulder:b4,leftstick:b6,"
    "lefttrigger:a2,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b7,righttrigger:a5,rightx:a3,righty:a4,start:b8,x:b2,"
    "y:b3,platform:Mac OS X,",
    "03000000321500000010000000010000,Razer "
    "Raiju,a:b1,b:b2,back:b8,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b12,leftshoulder:b4,leftstick:b10,"
    "lefttrigger:a3,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b11,righttrigger:a4,rightx:a2,righty:a5,start:b9,"
    "touchpad:b13,x:b0,y:b3,platform:Mac OS X,",
    "03000000380700001647000000010000,Mad Catz Wired Xbox 360 "
    "Controller,a:b0,b:b1,back:b9,dpdown:b12,dpleft:b13,dpright:b14,dpup:b11,guide:b10,leftshoulder:b4,leftstick:b6,"
    "lefttrigger:a2,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b7,righttrigger:a5,rightx:a3,righty:a4,start:b8,x:b2,"
    "y:b3,platform:Mac OS X,",
    "03000000790000001100000000010000,Retro USB "
    "Gamepad,a:b1,b:b2,back:b8,dpdown:+a1,dpleft:-a0,dpright:+a0,dpup:-a1,leftshoulder:b4,rightshoulder:b5,start:b9,x:"
    "b0,y:b3,platform:Mac OS X,",
    "03000000830500006020000000010000,iBuffalo SNES "
    "Controller,a:b1,b:b2,back:b8,dpdown:+a1,dpleft:-a0,dpright:+a0,dpup:-a1,leftshoulder:b4,rightshoulder:b5,start:b9,"
    "x:b0,y:b3,platform:Mac OS X,",
    "03000000bd12000015d0000000010000,Generic SNES "
    "Controller,a:b1,b:b2,back:b8,dpdown:+a1,dpleft:-a0,dpright:+a0,dpup:-a1,leftshoulder:b4,rightshoulder:b5,start:b9,"
    "x:b0,y:b3,platform:Mac OS X,",
    "03000000100800000100000000010000,Generic Twin USB "
    "Gamepad,a:b1,b:b2,back:b8,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,leftshoulder:b4,leftstick:b10,"
    "lefttrigger:b6,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b11,righttrigger:b7,rightx:a2,righty:a3,start:b9,x:"
    "b0,y:b3,platform:Mac OS X,",
    "030000001008000001e5000000010000,Generic SNES USB "
    "Gamepad,a:b1,b:b2,back:b8,dpdown:+a1,dpleft:-a0,dpright:+a0,dpup:-a1,leftshoulder:b4,rightshoulder:b5,start:b9,x:"
    "b0,y:b3,platform:Mac OS X,",
    "03000000de2800000211000000010000,Steam "
    "Controller,a:b0,b:b1,back:b6,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b8,leftshoulder:b4,leftstick:b9,"
    "lefttrigger:a2,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b10,righttrigger:a5,rightx:a3,righty:a4,start:b7,x:"
    "b2,y:b3,platform:Mac OS X,",
    "03000000de2800004211000000010000,Steam "
    "Controller,a:b0,b:b1,back:b6,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b8,leftshoulder:b4,leftstick:b9,"
    "lefttrigger:a2,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b10,righttrigger:a5,rightx:a3,righty:a4,start:b7,x:"
    "b2,y:b3,platform:Mac OS X,",
    "03000000110100002014000000010000,SteelSeries "
    "Nimbus,a:b0,b:b1,back:b6,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b8,leftshoulder:b4,leftstick:b9,"
    "lefttrigger:a2,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b10,righttrigger:a5,rightx:a3,righty:a4,start:b7,x:"
    "b2,y:b3,platform:Mac OS X,",
    // Linux
    "030000005e0400008e02000014010000,Xbox 360 "
    "Controller,a:b0,b:b1,back:b6,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b8,leftshoulder:b4,leftstick:b9,"
    "lefttrigger:a2,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b10,righttrigger:a5,rightx:a3,righty:a4,start:b7,x:"
    "b2,y:b3,platform:Linux,",
    "030000005e0400008f02000014010000,Xbox 360 Wireless "
    "Controller,a:b0,b:b1,back:b6,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b8,leftshoulder:b4,leftstick:b9,"
    "lefttrigger:a2,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b10,righttrigger:a5,rightx:a3,righty:a4,start:b7,x:"
    "b2,y:b3,platform:Linux,",
    "030000005e0400001907000014010000,Xbox 360 Wireless "
    "Receiver,a:b0,b:b1,back:b6,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b8,leftshoulder:b4,leftstick:b9,"
    "lefttrigger:a2,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b10,righttrigger:a5,rightx:a3,righty:a4,start:b7,x:"
    "b2,y:b3,platform:Linux,",
    "030000005e040000d102000014010000,Xbox One "
    "Controller,a:b0,b:b1,back:b6,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b8,leftshoulder:b4,leftstick:b9,"
    "lefttrigger:a2,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b10,righttrigger:a5,rightx:a3,righty:a4,start:b7,x:"
    "b2,y:b3,platform:Linux,",
    "030000005e040000dd02000014010000,Xbox One "
    "Controller,a:b0,b:b1,back:b6,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b8,leftshoulder:b4,leftstick:b9,"
    "lefttrigger:a2,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b10,righttrigger:a5,rightx:a3,righty:a4,start:b7,x:"
    "b2,y:b3,platform:Linux,",
    "030000005e040000e302000014010000,Xbox One Elite "
    "Controller,a:b0,b:b1,back:b6,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b8,leftshoulder:b4,leftstick:b9,"
    "lefttrigger:a2,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b10,righttrigger:a5,rightx:a3,righty:a4,start:b7,x:"
    "b2,y:b3,platform:Linux,",
    "030000005e040000ea02000014010000,Xbox One S "
    "Controller,a:b0,b:b1,back:b6,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b8,leftshoulder:b4,leftstick:b9,"
    "lefttrigger:a2,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b10,righttrigger:a5,rightx:a3,righty:a4,start:b7,x:"
    "b2,y:b3,platform:Linux,",
    "030000005e040000000b000014010000,Xbox One Elite 2 "
    "Controller,a:b0,b:b1,back:b6,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b8,leftshoulder:b4,leftstick:b9,"
    "lefttrigger:a2,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b10,righttrigger:a5,rightx:a3,righty:a4,start:b7,x:"
    "b2,y:b3,platform:Linux,",
    "030000005e040000120b000014010000,Xbox Series X "
    "Controller,a:b0,b:b1,back:b6,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b8,leftshoulder:b4,leftstick:b9,"
    "lefttrigger:a2,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b10,righttrigger:a5,rightx:a3,righty:a4,start:b7,x:"
    "b2,y:b3,platform:Linux,",
    "030000005e040000130b000014010000,Xbox Series X "
    "Controller,a:b0,b:b1,back:b6,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b8,leftshoulder:b4,leftstick:b9,"
    "lefttrigger:a2,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b10,righttrigger:a5,rightx:a3,righty:a4,start:b7,x:"
    "b2,y:b3,platform:Linux,",
    "030000004c0500006802000011010000,PS3 "
    "Controller,a:b0,b:b1,back:b8,dpdown:b14,dpleft:b15,dpright:b16,dpup:b13,guide:b10,leftshoulder:b4,leftstick:b11,"
    "lefttrigger:a2,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b12,righttrigger:a5,rightx:a3,righty:a4,start:b9,x:"
    "b3,y:b2,platform:Linux,",
    "030000004c050000c405000011010000,PS4 "
    "Controller,a:b0,b:b1,back:b8,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b10,leftshoulder:b4,leftstick:"
    "b11,lefttrigger:a2,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b12,righttrigger:a5,rightx:a3,righty:a4,start:b9,"
    "x:b3,y:b2,platform:Linux,",
    "030000004c050000cc09000011010000,PS4 "
    "Controller,a:b0,b:b1,back:b8,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b10,leftshoulder:b4,leftstick:"
    "b11,lefttrigger:a2,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b12,righttrigger:a5,rightx:a3,righty:a4,start:b9,"
    "x:b3,y:b2,platform:Linux,",
    "030000004c050000a00b000011010000,PS4 "
    "Controller,a:b0,b:b1,back:b8,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b10,leftshoulder:b4,leftstick:"
    "b11,lefttrigger:a2,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b12,righttrigger:a5,rightx:a3,righty:a4,start:b9,"
    "x:b3,y:b2,platform:Linux,",
    "030000004c050000e60c000011010000,PS5 "
    "Controller,a:b0,b:b1,back:b8,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b10,leftshoulder:b4,leftstick:"
    "b11,lefttrigger:a2,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b12,righttrigger:a5,rightx:a3,righty:a4,start:b9,"
    "x:b3,y:b2,platform:Linux,",
    "030000004c050000f20d000011010000,PS5 "
    "Controller,a:b0,b:b1,back:b8,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b10,leftshoulder:b4,leftstick:"
    "b11,lefttrigger:a2,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b12,righttrigger:a5,rightx:a3,righty:a4,start:b9,"
    "x:b3,y:b2,platform:Linux,",
    "030000007e0500000920000011010000,Nintendo Switch Pro "
    "Controller,a:b1,b:b0,back:b9,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b11,leftshoulder:b5,leftstick:"
    "b12,lefttrigger:b7,leftx:a0,lefty:a1,rightshoulder:b6,rightstick:b13,righttrigger:b8,rightx:a2,righty:a3,start:"
    "b10,x:b3,y:b2,platform:Linux,",
    "030000000d0f0000c100000011010000,HORIPAD for Nintendo "
    "Switch,a:b1,b:b0,back:b9,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b11,leftshoulder:b5,leftstick:b12,"
    "lefttrigger:b7,leftx:a0,lefty:a1,rightshoulder:b6,rightstick:b13,righttrigger:b8,rightx:a2,righty:a3,start:b10,x:"
    "b3,y:b2,platform:Linux,",
    "030000000d0f00009200000011010000,HORI Pokken Tournament DX Pro "
    "Pad,a:b1,b:b0,back:b9,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b11,leftshoulder:b5,leftstick:b12,"
    "lefttrigger:b7,leftx:a0,lefty:a1,rightshoulder:b6,rightstick:b13,righttrigger:b8,rightx:a2,righty:a3,start:b10,x:"
    "b3,y:b2,platform:Linux,",
    "03000000d620000011a7000011010000,PowerA Nintendo Switch "
    "Controller,a:b1,b:b0,back:b9,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b11,leftshoulder:b5,leftstick:"
    "b12,lefttrigger:b7,leftx:a0,lefty:a1,rightshoulder:b6,rightstick:b13,righttrigger:b8,rightx:a2,righty:a3,start:"
    "b10,x:b3,y:b2,platform:Linux,",
    "030000006d04000016c2000011010000,Logitech Dual "
    "Action,a:b1,b:b2,back:b8,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,leftshoulder:b4,leftstick:b10,lefttrigger:"
    "b6,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b11,righttrigger:b7,rightx:a2,righty:a3,start:b9,x:b0,y:b3,"
    "platform:Linux,",
    "030000006d04000018c2000011010000,Logitech RumblePad "
    "2,a:b1,b:b2,back:b8,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,leftshoulder:b4,leftstick:b10,lefttrigger:b6,"
    "leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b11,righttrigger:b7,rightx:a2,righty:a3,start:b9,x:b0,y:b3,platform:"
    "Linux,",
    "030000006d04000019c2000011010000,Logitech Cordless RumblePad "
    "2,a:b1,b:b2,back:b8,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,leftshoulder:b4,leftstick:b10,lefttrigger:b6,"
    "leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b11,righttrigger:b7,rightx:a2,righty:a3,start:b9,x:b0,y:b3,platform:"
    "Linux,",
    "030000006d0400001dc2000014010000,Logitech F310 Gamepad "
    "(XInput),a:b0,b:b1,back:b6,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b8,leftshoulder:b4,leftstick:b9,"
    "lefttrigger:a2,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b10,righttrigger:a5,rightx:a3,righty:a4,start:b7,x:"
    "b2,y:b3,platform:Linux,",
    "030000006d0400001ec2000014010000,Logitech F510 Gamepad "
    "(XInput),a:b0,b:b1,back:b6,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b8,leftshoulder:b4,leftstick:b9,"
    "lefttrigger:a2,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b10,righttrigger:a5,rightx:a3,righty:a4,start:b7,x:"
    "b2,y:b3,platform:Linux,",
    "030000006d0400001fc2000014010000,Logitech F710 Gamepad "
    "(XInput),a:b0,b:b1,back:b6,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b8,leftshoulder:b4,leftstick:b9,"
    "lefttrigger:a2,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b10,righttrigger:a5,rightx:a3,righty:a4,start:b7,x:"
    "b2,y:b3,platform:Linux,",
    "05000000c82d00000161000011010000,8BitDo SN30 "
    "Pro,a:b1,b:b0,back:b10,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b12,leftshoulder:b6,leftstick:b13,"
    "lefttrigger:a5,leftx:a0,lefty:a1,rightshoulder:b7,rightstick:b14,righttrigger:a4,rightx:a2,righty:a3,start:b11,x:"
    "b4,y:b3,platform:Linux,",
    "03000000c82d00000160000011010000,8BitDo SN30 "
    "Pro,a:b1,b:b0,back:b10,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b12,leftshoulder:b6,leftstick:b13,"
    "lefttrigger:a5,leftx:a0,lefty:a1,rightshoulder:b7,rightstick:b14,righttrigger:a4,rightx:a2,righty:a3,start:b11,x:"
    "b4,y:b3,platform:Linux,",
    "03000000c82d00000631000011010000,8BitDo Pro "
    "2,a:b1,b:b0,back:b10,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b12,leftshoulder:b6,leftstick:b13,"
    "lefttrigger:a5,leftx:a0,lefty:a1,rightshoulder:b7,rightstick:b14,righttrigger:a4,rightx:a2,righty:a3,start:b11,x:"
    "b4,y:b3,platform:Linux,",
    "03000000c82d00000061000011010000,8BitDo SF30 "
    "Pro,a:b1,b:b0,back:b10,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b12,leftshoulder:b6,leftstick:b13,"
    "lefttrigger:a5,leftx:a0,lefty:a1,rightshoulder:b7,rightstick:b14,righttrigger:a4,rightx:a2,righty:a3,start:b11,x:"
    "b4,y:b3,platform:Linux,",
    "03000000c82d00001590000011010000,8BitDo N30 Pro "
    "2,a:b1,b:b0,back:b10,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b12,leftshoulder:b6,leftstick:b13,"
    "lefttrigger:a5,leftx:a0,lefty:a1,rightshoulder:b7,rightstick:b14,righttrigger:a4,rightx:a2,righty:a3,start:b11,x:"
    "b4,y:b3,platform:Linux,",
    "030000006f0e00001302000014010000,Afterglow Gamepad for Xbox "
    "360,a:b0,b:b1,back:b6,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b8,leftshoulder:b4,leftstick:b9,"
    "lefttrigger:a2,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b10,righttrigger:a5,rightx:a3,righty:a4,start:b7,x:"
    "b2,y:b3,platform:Linux,",
    "030000006f0e0000a402000014010000,PDP Wired Controller for Xbox "
    "One,a:b0,b:b1,back:b6,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b8,leftshoulder:b4,leftstick:b9,"
    "lefttrigger:a2,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b10,righttrigger:a5,rightx:a3,righty:a4,start:b7,x:"
    "b2,y:b3,platform:Linux,",
    "03000000c62400000053000014010000,PowerA Mini Pro "
    "Ex,a:b0,b:b1,back:b6,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b8,leftshoulder:b4,leftstick:b9,"
    "lefttrigger:a2,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b10,righttrigger:a5,rightx:a3,righty:a4,start:b7,x:"
    "b2,y:b3,platform:Linux,",
    "03000000c62400003a54000014010000,PowerA Xbox One Wired "
    "Controller,a:b0,b:b1,back:b6,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b8,leftshoulder:b4,leftstick:b9,"
    "lefttrigger:a2,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b10,righttrigger:a5,rightx:a3,righty:a4,start:b7,x:"
    "b2,y:b3,platform:Linux,",
    "0300000032150000000a000014010000,Razer Atrox Arcade "
    "Stick,a:b0,b:b1,back:b6,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b8,leftshoulder:b4,leftstick:b9,"
    "lefttrigger:a2,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b10,righttrigger:a5,rightx:a3,righty:a4,start:b7,x:"
    "b2,y:b3,platform:Linux,",
    "03000000321500000010000011010000,Razer "
    "Raiju,a:b0,b:b1,back:b8,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b10,leftshoulder:b4,leftstick:b11,"
    "lefttrigger:a2,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b12,righttrigger:a5,rightx:a3,righty:a4,start:b9,x:"
    "b3,y:b2,platform:Linux,",
    "03000000380700001647000014010000,Mad Catz Wired Xbox 360 "
    "Controller,a:b0,b:b1,back:b6,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b8,leftshoulder:b4,leftstick:b9,"
    "lefttrigger:a2,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b10,righttrigger:a5,rightx:a3,righty:a4,start:b7,x:"
    "b2,y:b3,platform:Linux,",
    "03000000790000001100000011010000,Retro USB "
    "Gamepad,a:b1,b:b2,back:b8,dpdown:+a1,dpleft:-a0,dpright:+a0,dpup:-a1,leftshoulder:b4,rightshoulder:b5,start:b9,x:"
    "b0,y:b3,platform:Linux,",
    "03000000830500006020000011010000,iBuffalo SNES "
    "Controller,a:b1,b:b2,back:b8,dpdown:+a1,dpleft:-a0,dpright:+a0,dpup:-a1,leftshoulder:b4,rightshoulder:b5,start:b9,"
    "x:b0,y:b3,platform:Linux,",
    "03000000bd12000015d0000011010000,Generic SNES "
    "Controller,a:b1,b:b2,back:b8,dpdown:+a1,dpleft:-a0,dpright:+a0,dpup:-a1,leftshoulder:b4,rightshoulder:b5,start:b9,"
    "x:b0,y:b3,platform:Linux,",
    "03000000100800000100000011010000,Generic Twin USB "
    "Gamepad,a:b1,b:b2,back:b8,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,leftshoulder:b4,leftstick:b10,"
    "lefttrigger:b6,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b11,righttrigger:b7,rightx:a2,righty:a3,start:b9,x:"
    "b0,y:b3,platform:Linux,",
    "030000001008000001e5000011010000,Generic SNES USB "
    "Gamepad,a:b1,b:b2,back:b8,dpdown:+a1,dpleft:-a0,dpright:+a0,dpup:-a1,leftshoulder:b4,rightshoulder:b5,start:b9,x:"
    "b0,y:b3,platform:Linux,",
    "03000000de2800000211000011010000,Steam "
    "Controller,a:b0,b:b1,back:b6,dpdown:b14,dpleft:b15,dpright:b13,dpup:b12,guide:b8,leftshoulder:b4,leftstick:b9,"
    "lefttrigger:a2,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b10,righttrigger:a5,rightx:a3,righty:a4,start:b7,x:"
    "b2,y:b3,platform:Linux,",
    "03000000de2800004211000011010000,Steam "
    "Controller,a:b0,b:b1,back:b6,dpdown:b14,dpleft:b15,dpright:b13,dpup:b12,guide:b8,leftshoulder:b4,leftstick:b9,"
    "lefttrigger:a2,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b10,righttrigger:a5,rightx:a3,righty:a4,start:b7,x:"
    "b2,y:b3,platform:Linux,",
    "03000000550900001072000011010000,NVIDIA "
    "Controller,a:b0,b:b1,back:b6,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b8,leftshoulder:b4,leftstick:b9,"
    "lefttrigger:a5,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b10,righttrigger:a4,rightx:a2,righty:a3,start:b7,x:"
    "b2,y:b3,platform:Linux,",
    "03000000550900001472000011010000,NVIDIA "
    "Controller,a:b0,b:b1,back:b6,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,guide:b8,leftshoulder:b4,leftstick:b9,"
    "lefttrigger:a5,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b10,righttrigger:a4,rightx:a2,righty:a3,start:b7,x:"
    "b2,y:b3,platform:Linux,",
    // Android
    "050000005e0400008e020000ff7f3f00,Xbox 360 "
    "Controller,a:b0,b:b1,back:b4,dpdown:b12,dpleft:b13,dpright:b14,dpup:b11,guide:b5,leftshoulder:b9,leftstick:b7,"
    "lefttrigger:a4,leftx:a0,lefty:a1,rightshoulder:b10,rightstick:b8,righttrigger:a5,rightx:a2,righty:a3,start:b6,x:"
    "b2,y:b3,platform:Android,",
    "050000005e040000d1020000ff7f3f00,Xbox One "
    "Controller,a:b0,b:b1,back:b4,dpdown:b12,dpleft:b13,dpright:b14,dpup:b11,guide:b5,leftshoulder:b9,leftstick:b7,"
    "lefttrigger:a4,leftx:a0,lefty:a1,rightshoulder:b10,rightstick:b8,righttrigger:a5,rightx:a2,righty:a3,start:b6,x:"
    "b2,y:b3,platform:Android,",
    "050000005e040000dd020000ff7f3f00,Xbox One "
    "Controller,a:b0,b:b1,back:b4,dpdown:b12,dpleft:b13,dpright:b14,dpup:b11,guide:b5,leftshoulder:b9,leftstick:b7,"
    "lefttrigger:a4,leftx:a0,lefty:a1,rightshoulder:b10,rightstick:b8,righttrigger:a5,rightx:a2,righty:a3,start:b6,x:"
    "b2,y:b3,platform:Android,",
    "050000005e040000ea020000ff7f3f00,Xbox One S "
    "Controller,a:b0,b:b1,back:b4,dpdown:b12,dpleft:b13,dpright:b14,dpup:b11,guide:b5,leftshoulder:b9,leftstick:b7,"
    "lefttrigger:a4,leftx:a0,lefty:a1,rightshoulder:b10,rightstick:b8,righttrigger:a5,rightx:a2,righty:a3,start:b6,x:"
    "b2,y:b3,platform:Android,",
    "050000005e040000000b0000ff7f3f00,Xbox One Elite 2 "
    "Controller,a:b0,b:b1,back:b4,dpdown:b12,dpleft:b13,dpright:b14,dpup:b11,guide:b5,leftshoulder:b9,leftstick:b7,"
    "lefttrigger:a4,leftx:a0,lefty:a1,rightshoulder:b10,rightstick:b8,righttrigger:a5,rightx:a2,righty:a3,start:b6,x:"
    "b2,y:b3,platform:Android,",
    "050000005e040000120b0000ff7f3f00,Xbox Series X "
    "Controller,a:b0,b:b1,back:b4,dpdown:b12,dpleft:b13,dpright:b14,dpup:b11,guide:b5,leftshoulder:b9,leftstick:b7,"
    "lefttrigger:a4,leftx:a0,lefty:a1,rightshoulder:b10,rightstick:b8,righttrigger:a5,rightx:a2,righty:a3,start:b6,x:"
    "b2,y:b3,platform:Android,",
    "050000005e040000130b0000ff7f3f00,Xbox Series X "
    "Controller,a:b0,b:b1,back:b4,dpdown:b12,dpleft:b13,dpright:b14,dpup:b11,guide:b5,leftshoulder:b9,leftstick:b7,"
    "lefttrigger:a4,leftx:a0,lefty:a1,rightshoulder:b10,rightstick:b8,righttrigger:a5,rightx:a2,righty:a3,start:b6,x:"
    "b2,y:b3,platform:Android,",
    "050000004c05000068020000ff7f3f00,PS3 "
    "Controller,a:b0,b:b1,back:b4,dpdown:b12,dpleft:b13,dpright:b14,dpup:b11,guide:b5,leftshoulder:b9,leftstick:b7,"
    "lefttrigger:a4,leftx:a0,lefty:a1,rightshoulder:b10,rightstick:b8,righttrigger:a5,rightx:a2,righty:a3,start:b6,x:"
    "b2,y:b3,platform:Android,",
    "050000004c050000c4050000ff7f3f00,PS4 "
    "Controller,a:b0,b:b1,back:b4,dpdown:b12,dpleft:b13,dpright:b14,dpup:b11,guide:b5,leftshoulder:b9,leftstick:b7,"
    "lefttrigger:a4,leftx:a0,lefty:a1,rightshoulder:b10,rightstick:b8,righttrigger:a5,rightx:a2,righty:a3,start:b6,x:"
    "b2,y:b3,platform:Android,",
    "050000004c050000cc090000ff7f3f00,PS4 "
    "Controller,a:b0,b:b1,back:b4,dpdown:b12,dpleft:b13,dpright:b14,dpup:b11,guide:b5,leftshoulder:b9,leftstick:b7,"
    "lefttrigger:a4,leftx:a0,lefty:a1,rightshoulder:b10,rightstick:b8,righttrigger:a5,rightx:a2,righty:a3,start:b6,x:"
    "b2,y:b3,platform:Android,",
    "050000004c050000e60c0000ff7f3f00,PS5 "
    "Controller,a:b0,b:b1,back:b4,dpdown:b12,dpleft:b13,dpright:b14,dpup:b11,guide:b5,leftshoulder:b9,leftstick:b7,"
    "lefttrigger:a4,leftx:a0,lefty:a1,rightshoulder:b10,rightstick:b8,righttrigger:a5,rightx:a2,righty:a3,start:b6,x:"
    "b2,y:b3,platform:Android,",
    "050000007e05000009200000ff7f3f00,Nintendo Switch Pro "
    "Controller,a:b0,b:b1,back:b4,dpdown:b12,dpleft:b13,dpright:b14,dpup:b11,guide:b5,leftshoulder:b9,leftstick:b7,"
    "lefttrigger:a4,leftx:a0,lefty:a1,rightshoulder:b10,rightstick:b8,righttrigger:a5,rightx:a2,righty:a3,start:b6,x:"
    "b2,y:b3,platform:Android,",
    "05000000c82d000001610000ff7f3f00,8BitDo SN30 "
    "Pro,a:b0,b:b1,back:b4,dpdown:b12,dpleft:b13,dpright:b14,dpup:b11,guide:b5,leftshoulder:b9,leftstick:b7,"
    "lefttrigger:a4,leftx:a0,lefty:a1,rightshoulder:b10,rightstick:b8,righttrigger:a5,rightx:a2,righty:a3,start:b6,x:"
    "b2,y:b3,platform:Android,",
    "05000000c82d000006310000ff7f3f00,8BitDo Pro "
    "2,a:b0,b:b1,back:b4,dpdown:b12,dpleft:b13,dpright:b14,dpup:b11,guide:b5,leftshoulder:b9,leftstick:b7,lefttrigger:"
    "a4,leftx:a0,lefty:a1,rightshoulder:b10,rightstick:b8,righttrigger:a5,rightx:a2,righty:a3,start:b6,x:b2,y:b3,"
    "platform:Android,",
    "050000005509000010720000ff7f3f00,NVIDIA "
    "Controller,a:b0,b:b1,back:b4,dpdown:b12,dpleft:b13,dpright:b14,dpup:b11,guide:b5,leftshoulder:b9,leftstick:b7,"
    "lefttrigger:a4,leftx:a0,lefty:a1,rightshoulder:b10,rightstick:b8,righttrigger:a5,rightx:a2,righty:a3,start:b6,x:"
    "b2,y:b3,platform:Android,",
    "050000005509000014720000ff7f3f00,NVIDIA "
    "Controller,a:b0,b:b1,back:b4,dpdown:b12,dpleft:b13,dpright:b14,dpup:b11,guide:b5,leftshoulder:b9,leftstick:b7,"
    "lefttrigger:a4,leftx:a0,lefty:a1,rightshoulder:b10,rightstick:b8,righttrigger:a5,rightx:a2,righty:a3,start:b6,x:"
    "b2,y:b3,platform:Android,",
    "050000004919000002040000ff7f3f00,Amazon Fire Game "
    "Controller,a:b0,b:b1,back:b4,dpdown:b12,dpleft:b13,dpright:b14,dpup:b11,guide:b5,leftshoulder:b9,leftstick:b7,"
    "lefttrigger:a4,leftx:a0,lefty:a1,rightshoulder:b10,rightstick:b8,righttrigger:a5,rightx:a2,righty:a3,start:b6,x:"
    "b2,y:b3,platform:Android,",
    "05000000550900001372000053780000,SHIELD "
    "Remote,a:b0,b:b1,back:b4,dpdown:b12,dpleft:b13,dpright:b14,dpup:b11,start:b6,platform:Android,",
    "05000000491900000404000053780000,Amazon Fire TV "
    "Remote,a:b0,b:b1,back:b4,dpdown:b12,dpleft:b13,dpright:b14,dpup:b11,start:b6,platform:Android,",
    "050000001101000031140000ff7f3f00,SteelSeries Stratus "
    "Duo,a:b0,b:b1,back:b4,dpdown:b12,dpleft:b13,dpright:b14,dpup:b11,guide:b5,leftshoulder:b9,leftstick:b7,"
    "lefttrigger:a4,leftx:a0,lefty:a1,rightshoulder:b10,rightstick:b8,righttrigger:a5,rightx:a2,righty:a3,start:b6,x:"
    "b2,y:b3,platform:Android,",
    // iOS
    "050000005e040000ea02000000006d01,Xbox One S "
    "Controller,a:b0,b:b1,back:b8,dpdown:b12,dpleft:b13,dpright:b14,dpup:b11,guide:b10,leftshoulder:b4,leftstick:b6,"
    "lefttrigger:a2,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b7,righttrigger:a5,rightx:a3,righty:a4,start:b9,x:b2,"
    "y:b3,platform:iOS,",
    "050000005e040000120b000000006d01,Xbox Series X "
    "Controller,a:b0,b:b1,back:b8,dpdown:b12,dpleft:b13,dpright:b14,dpup:b11,guide:b10,leftshoulder:b4,leftstick:b6,"
    "lefttrigger:a2,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b7,righttrigger:a5,rightx:a3,righty:a4,start:b9,x:b2,"
    "y:b3,platform:iOS,",
    "050000005e040000130b000000006d01,Xbox Series X "
    "Controller,a:b0,b:b1,back:b8,dpdown:b12,dpleft:b13,dpright:b14,dpup:b11,guide:b10,leftshoulder:b4,leftstick:b6,"
    "lefttrigger:a2,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b7,righttrigger:a5,rightx:a3,righty:a4,start:b9,x:b2,"
    "y:b3,platform:iOS,",
    "050000004c050000c405000000006d01,PS4 "
    "Controller,a:b0,b:b1,back:b8,dpdown:b12,dpleft:b13,dpright:b14,dpup:b11,guide:b10,leftshoulder:b4,leftstick:b6,"
    "lefttrigger:a2,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b7,righttrigger:a5,rightx:a3,righty:a4,start:b9,x:b2,"
    "y:b3,platform:iOS,",
    "050000004c050000cc09000000006d01,PS4 "
    "Controller,a:b0,b:b1,back:b8,dpdown:b12,dpleft:b13,dpright:b14,dpup:b11,guide:b10,leftshoulder:b4,leftstick:b6,"
    "lefttrigger:a2,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b7,righttrigger:a5,rightx:a3,righty:a4,start:b9,x:b2,"
    "y:b3,platform:iOS,",
    "050000004c050000e60c000000006d01,PS5 "
    "Controller,a:b0,b:b1,back:b8,dpdown:b12,dpleft:b13,dpright:b14,dpup:b11,guide:b10,leftshoulder:b4,leftstick:b6,"
    "lefttrigger:a2,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b7,righttrigger:a5,rightx:a3,righty:a4,start:b9,x:b2,"
    "y:b3,platform:iOS,",
    "050000007e0500000920000000006d01,Nintendo Switch Pro "
    "Controller,a:b0,b:b1,back:b8,dpdown:b12,dpleft:b13,dpright:b14,dpup:b11,guide:b10,leftshoulder:b4,leftstick:b6,"
    "lefttrigger:a2,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b7,righttrigger:a5,rightx:a3,righty:a4,start:b9,x:b2,"
    "y:b3,platform:iOS,",
    "05000000ac0500000100000000006d01,Siri "
    "Remote,a:b0,b:b1,back:b8,dpdown:h0.4,dpleft:h0.8,dpright:h0.2,dpup:h0.1,start:b9,platform:iOS,",
    "05000000110100002014000000006d01,SteelSeries "
    "Nimbus,a:b0,b:b1,back:b8,dpdown:b12,dpleft:b13,dpright:b14,dpup:b11,guide:b10,leftshoulder:b4,leftstick:b6,"
    "lefttrigger:a2,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b7,righttrigger:a5,rightx:a3,righty:a4,start:b9,x:b2,"
    "y:b3,platform:iOS,",
    "05000000110100003114000000006d01,SteelSeries Stratus "
    "Duo,a:b0,b:b1,back:b8,dpdown:b12,dpleft:b13,dpright:b14,dpup:b11,guide:b10,leftshoulder:b4,leftstick:b6,"
    "lefttrigger:a2,leftx:a0,lefty:a1,rightshoulder:b5,rightstick:b7,righttrigger:a5,rightx:a3,righty:a4,start:b9,x:b2,"
    "y:b3,platform:iOS,",
    nullptr,
};

} // namespace

// Hands out the static array itself, so the pointer stays valid for the whole run and nobody frees
// it. The array's size is lost in the pointer type: a reader has to stop at the nullptr entry, as
// SDLController's constructor does. That entry must remain the only null and the last one, for a
// null among the rows would hide everything after it. The constructor also reads the first entry
// to decide whether there are any mappings at all.
const char* const* GetSDLMappings() { return kMappings; }

// Divides the array's bytes by the size of one pointer, then takes off one for the closing
// nullptr: three rows make four entries and give 3. This works only where the array itself is
// visible; applied to the pointer from GetSDLMappings, sizeof would measure just the pointer. The
// count comes from the declaration and not from a walk, so it agrees with the loops only while
// nullptr stands at the end alone.
size_t GetSDLMappingCount() { return sizeof kMappings / sizeof kMappings[0] - 1; }

// Joins the rows of all platforms into one text, a row per line, which is the layout of SDL's
// mapping files. Nothing is filtered here, unlike in SDLController's constructor; whoever uses the
// text has to pick out the rows for the running platform. Each call builds a new string that
// belongs to the caller.
std::string GetSDLMappingsText() {
    std::string text;
    // Walks to the closing nullptr instead of counting. If the list held no rows, the loop would
    // not run and the result would be an empty string.
    for (const char* const* row = GetSDLMappings(); *row; ++row) {
        // Copies the row unchanged, including its final comma, so each line can be split off and
        // read by SDLMappingPlatform like the original row.
        text += *row;
        // The newline follows every row, the last one too: rows R1 and R2 give "R1\nR2\n". It is
        // the only separator between rows, which works because no row contains a newline itself.
        text += '\n';
    }
    return text;
}

// Finds the platform field by testing the text after each comma. For "G,Pad,a:b0,platform:Linux,"
// the texts after the first two commas, "Pad" and "a:b0", don't match; the one after the third
// does, and "Linux" is returned. The text before the first comma is never tested, so a row without
// commas gives an empty string. If a row had two platform fields, the first would count. Case and
// spaces are kept, which the exact comparison with SDL_GetPlatform in SDLController's constructor
// needs.
std::string SDLMappingPlatform(const char* row) {
    // strchr must not be given null, so a null row is answered here in the same way as a row
    // without a platform.
    if (!row)
        return std::string();
    // An array and not a pointer, so that sizeof gives the length of the text: nine characters and
    // the terminator, 10 in all. Both uses below depend on this, and a const char* would make them
    // measure a pointer instead.
    static const char kField[] = "platform:";
    // A field starts after a comma: "platform:" inside a name is not one.
    for (const char* p = std::strchr(row, ','); p; p = std::strchr(p + 1, ',')) {
        // Compares the nine characters without the terminator, since in a row the field goes on
        // with its value. Near the end of a row strncmp stops at the row's own terminator, so a
        // short remainder is simply a mismatch. The built-in rows end with a comma: there p + 1 is
        // the terminator, and the next strchr from that point returns null and ends the loop.
        if (std::strncmp(p + 1, kField, sizeof kField - 1) != 0)
            continue;
        // p stands on the comma, so the value begins 1 + 9 characters further on. sizeof kField is
        // exactly that 10, the counted terminator making up for the comma. With the comma at
        // position 30, "platform:" fills 31 to 39 and the value starts at 40. One less would leave
        // the colon in front, and ":Windows" would match no platform name.
        const char* value = p + sizeof kField;
        // Looks for the comma that closes the value; null means the field is the last thing in the
        // row and has no comma after it.
        const char* end = std::strchr(value, ',');
        // Both forms give the same answer: "platform:iOS," is cut at the comma and "platform:iOS"
        // is taken to the end of the row. The comma is never part of the result. A field with
        // nothing after the colon gives an empty string, which the caller can't tell from a row
        // without the field.
        return end ? std::string(value, end) : std::string(value);
    }
    // No field matched. SDLController's constructor takes the empty result to mean that the row
    // isn't tied to a platform and adds it everywhere.
    return std::string();
}
