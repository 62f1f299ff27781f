# Fonts of kite/2d (TrueType labels and their atlases): FreeType for the
# faces and glyph bitmaps; iconv (GB2312 fonts) is the C library's.
find_package(Freetype REQUIRED)
list(APPEND KITE2D_LIBS Freetype::Freetype)

# The application's fonts are not packaged in Debian: freely licensed
# substitutes from Debian's font packages (fonts-dejavu-core,
# fonts-liberation) are copied under the application's file names into the
# build's resources/fonts/, with their licences; resources/fonts/README.md
# lists them. VL_RESOURCES_DIR is the build's resource folder.
set(VL_RESOURCES_DIR ${CMAKE_BINARY_DIR}/resources CACHE INTERNAL "The build's resource folder")
set(VL_FONT_SUBSTITUTES
  "RobotoMono-Regular.ttf=/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"
  "SourceSansPro-Regular.ttf=/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"
  "AvenirNext-DemiBold.ttf=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"
  "Quantify.ttf=/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf"
  "Arial.ttf=/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"
  "LICENSE-DejaVu.txt=/usr/share/doc/fonts-dejavu-core/copyright"
  "LICENSE-Liberation.txt=/usr/share/doc/fonts-liberation/copyright")
foreach(pair IN LISTS VL_FONT_SUBSTITUTES)
  string(REPLACE "=" ";" pair_list "${pair}")
  list(GET pair_list 0 vl_font_name)
  list(GET pair_list 1 vl_font_source)
  if(NOT EXISTS ${vl_font_source})
    message(FATAL_ERROR "${vl_font_source} is missing: install fonts-dejavu-core and fonts-liberation (scripts/install-deps.sh)")
  endif()
  configure_file(${vl_font_source} ${VL_RESOURCES_DIR}/fonts/${vl_font_name} COPYONLY)
endforeach()
configure_file(${CMAKE_SOURCE_DIR}/resources/fonts/README.md ${VL_RESOURCES_DIR}/fonts/README.md COPYONLY)
