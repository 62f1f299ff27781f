# The web view's layer in kite/platform/linux: WebKitGTK 4.1 in a GTK 3
# window laid over the GLFW X11 window (reparented through Xlib).
find_package(PkgConfig REQUIRED)
pkg_check_modules(KITE2D_WEBKITGTK REQUIRED IMPORTED_TARGET webkit2gtk-4.1)
find_package(X11 REQUIRED)
list(APPEND KITE2D_LIBS PkgConfig::KITE2D_WEBKITGTK X11::X11)
