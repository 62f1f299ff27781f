# The profiler overlay's pictures (title, group and entry bars, the toolbar
# icons, the scrubber, the desktop button, the legacy bars' key) are drawn at
# build time by Debian's python with Pillow into the build's resource folder;
# a stamp file stands for them.
set(VL_PROFILER_PICTURES_PY ${CMAKE_SOURCE_DIR}/resources/overlays/make_profiler_pictures.py)
set(VL_PROFILER_PICTURES_STAMP ${CMAKE_BINARY_DIR}/profiler_pictures.stamp)
add_custom_command(
  OUTPUT ${VL_PROFILER_PICTURES_STAMP}
  COMMAND /usr/bin/python3 ${VL_PROFILER_PICTURES_PY} ${VL_RESOURCES_DIR} ${VL_PROFILER_PICTURES_STAMP}
  DEPENDS ${VL_PROFILER_PICTURES_PY}
  COMMENT "Drawing the profiler pictures"
  VERBATIM)
add_custom_target(vl_profiler_pictures ALL DEPENDS ${VL_PROFILER_PICTURES_STAMP})
