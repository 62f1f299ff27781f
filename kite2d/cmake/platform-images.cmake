# Image decoding and saving in kite/platform: libpng, libjpeg (libjpeg62-turbo
# on Debian) and zlib.
find_package(PNG REQUIRED)
find_package(JPEG REQUIRED)
find_package(ZLIB REQUIRED)
list(APPEND KITE2D_LIBS PNG::PNG JPEG::JPEG ZLIB::ZLIB)
