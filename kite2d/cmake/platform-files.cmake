# File utilities in kite/platform: tinyxml2 for XML property lists (minizip
# for zip entries comes with kite/base).
find_package(tinyxml2 REQUIRED)
list(APPEND KITE2D_LIBS tinyxml2::tinyxml2)
