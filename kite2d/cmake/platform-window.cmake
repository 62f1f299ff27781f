# The application loop and the desktop window in kite/platform: GLFW 3.3 for
# the window, its GL context and its input, X11 for the native window handle.
find_package(glfw3 3.3 REQUIRED)
find_package(X11 REQUIRED)
list(APPEND KITE2D_LIBS glfw X11::X11)
# The client version Application::getVersion reports (the bundle's short
# version string on the original platform); only its one source sees it.
set(VL_APP_VERSION "2.1.1025.0" CACHE STRING "Client version reported by Application::getVersion")
set_source_files_properties(${CMAKE_CURRENT_SOURCE_DIR}/kite/platform/linux/ApplicationVersion.cpp
  PROPERTIES COMPILE_DEFINITIONS "VL_APP_VERSION=\"${VL_APP_VERSION}\"")
