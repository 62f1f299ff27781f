# The profiler overlay's pictures, drawn by Pillow into the build's resource
# folder at configure time (python3-pil, scripts/install-deps.sh).
# Debian's python3 first: that is the one python3-pil is installed for.
find_program(VL_DEBIAN_PYTHON3 python3 PATHS /usr/bin NO_DEFAULT_PATH)
find_program(VL_DEBIAN_PYTHON3 python3 REQUIRED)
execute_process(
  COMMAND ${VL_DEBIAN_PYTHON3} ${CMAKE_CURRENT_LIST_DIR}/make_profiler_images.py ${VL_RESOURCES_DIR}
  RESULT_VARIABLE vl_profiler_images_result
  ERROR_VARIABLE vl_profiler_images_error)
if(NOT vl_profiler_images_result EQUAL 0)
  message(FATAL_ERROR "profiler pictures: ${vl_profiler_images_error}")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${CMAKE_CURRENT_LIST_DIR}/make_profiler_images.py)
