# The render commands hash their materials with xxHash (XXH32).
find_package(PkgConfig REQUIRED)
pkg_check_modules(VL_XXHASH REQUIRED IMPORTED_TARGET libxxhash)
list(APPEND KITE2D_LIBS PkgConfig::VL_XXHASH)
