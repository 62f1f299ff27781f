# Device services in kite/platform: FreeType, fontconfig and ICU's line
# breaking for text bitmaps, the X screen-saver extension (libXss) for
# keeping the display awake, GTK 3 for message boxes.
find_package(Freetype REQUIRED)
find_package(Fontconfig REQUIRED)
find_package(ICU REQUIRED COMPONENTS uc)
find_package(X11 REQUIRED)
if(NOT X11_Xss_FOUND)
  message(FATAL_ERROR "libXss (libxss-dev) is needed for keeping the display awake")
endif()
list(APPEND KITE2D_LIBS Freetype::Freetype Fontconfig::Fontconfig ICU::uc X11::Xss)
find_package(PkgConfig REQUIRED)
pkg_check_modules(KITE2D_GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)
list(APPEND KITE2D_LIBS PkgConfig::KITE2D_GTK3)
