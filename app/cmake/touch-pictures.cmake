# The touch buttons' and the virtual keyboard's pictures (fire button, START,
# back, keyboard toggle, the keyboard's base and its key views) are drawn at
# build time by Debian's python with Pillow and DejaVu Sans into the build's
# resource folder. The keys' pictures are many: a stamp file stands for them.
set(VL_TOUCH_PICTURES_PY ${CMAKE_SOURCE_DIR}/resources/overlays/make_touch_pictures.py)
set(VL_TOUCH_PICTURES_STAMP ${CMAKE_BINARY_DIR}/touch_pictures.stamp)
add_custom_command(
  OUTPUT ${VL_TOUCH_PICTURES_STAMP}
  COMMAND /usr/bin/python3 ${VL_TOUCH_PICTURES_PY} ${VL_RESOURCES_DIR} ${VL_TOUCH_PICTURES_STAMP}
  DEPENDS ${VL_TOUCH_PICTURES_PY}
  COMMENT "Drawing the touch-button and keyboard pictures"
  VERBATIM)
add_custom_target(vl_touch_pictures ALL DEPENDS ${VL_TOUCH_PICTURES_STAMP})
