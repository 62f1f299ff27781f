# System libraries of kite/base: zlib for compressed data, minizip for zip
# archives (included as <minizip/unzip.h>; its pkg-config include directory
# is left out because its crypt.h would hide the C library's).
find_package(ZLIB REQUIRED)
find_library(KITE2D_MINIZIP_LIBRARY minizip REQUIRED)
list(APPEND KITE2D_LIBS ZLIB::ZLIB ${KITE2D_MINIZIP_LIBRARY})
# tinyxml2: the legacy user-defaults XML file and the defaults store's file.
find_package(tinyxml2 REQUIRED)
list(APPEND KITE2D_LIBS tinyxml2::tinyxml2)
# OpenGL for the GL capability probe (through the GL context current on the thread).
find_package(OpenGL REQUIRED)
list(APPEND KITE2D_LIBS OpenGL::GL)
