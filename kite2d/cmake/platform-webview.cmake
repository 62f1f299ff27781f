# GTK on Linux for kite/platform/linux: the web view's WebKitGTK 4.1 and the
# edit box's GTK 3 text fields, each in a GTK window laid over the GLFW X11
# window (reparented through Xlib); XInput 2 for the key events the
# unfocused web view leaves to the game window.
find_package(PkgConfig REQUIRED)
pkg_check_modules(KITE2D_WEBKITGTK REQUIRED IMPORTED_TARGET webkit2gtk-4.1 gtk+-3.0 xi)
find_package(X11 REQUIRED)
list(APPEND KITE2D_LIBS PkgConfig::KITE2D_WEBKITGTK X11::X11)
