# The overlays' pictures (HUD backgrounds and arrows, the challenge grey-out,
# the controller debug view, the signal bars, the avatar's background) are
# drawn at build time by Debian's python with Pillow into the build's
# resource folder, under the file names the overlays load.
set(VL_OVERLAY_PICTURES_PY ${CMAKE_SOURCE_DIR}/resources/overlays/make_overlay_pictures.py)
set(VL_OVERLAY_PICTURES
  hud_overlay/background.png
  hud_overlay/tournament_hud/tournamentHUDBackground.png
  hud_overlay/tournament_hud/GoingUp.png
  hud_overlay/tournament_hud/GoingDown.png
  challenge/greyoutsquare.png
  debugControllerBacking.png
  debugController.png
  avatarBackground.png
  signal00.png signal01.png signal02.png signal03.png signal04.png)
list(TRANSFORM VL_OVERLAY_PICTURES PREPEND ${VL_RESOURCES_DIR}/)
add_custom_command(
  OUTPUT ${VL_OVERLAY_PICTURES}
  COMMAND /usr/bin/python3 ${VL_OVERLAY_PICTURES_PY} ${VL_RESOURCES_DIR}
  DEPENDS ${VL_OVERLAY_PICTURES_PY}
  COMMENT "Drawing the overlay pictures"
  VERBATIM)
add_custom_target(vl_overlay_pictures ALL DEPENDS ${VL_OVERLAY_PICTURES})
