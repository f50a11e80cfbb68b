# Art and sounds, generated at build time from the sources in tools/ and data/art/.
#
#   ${YORLA_GEN_DIR}/art/<group>/<name>.png   every sprite, rasterised from SVG by rsvg-convert
#   ${YORLA_GEN_DIR}/art/manifest.json        size and pixels per unit of every sprite, character colours
#   ${YORLA_GEN_DIR}/sounds/<name>.wav        effects and the music loop
#   ${YORLA_GEN_DIR}/icons/hicolor/...        the desktop icon in the hicolor sizes
#
# artgen writes one SVG per sprite (only when its text changed) into the build tree; the rasteriser
# then redraws only the PNGs older than their SVG. A stamp stands for the whole art folder, so a
# build with nothing changed runs nothing.

find_program(RSVG_CONVERT rsvg-convert REQUIRED)

add_executable(artgen ${CMAKE_CURRENT_LIST_DIR}/artgen.cpp)
add_executable(soundgen ${CMAKE_CURRENT_LIST_DIR}/soundgen.cpp)
target_link_libraries(soundgen PRIVATE PkgConfig::SNDFILE)

# Hand-drawn SVGs: data/art/<group>/<name>.svg replaces or adds the sprite group/name.
file(GLOB_RECURSE YORLA_HAND_ART CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/art/*.svg)

set(YORLA_SVG_DIR ${CMAKE_BINARY_DIR}/art-svg)
set(YORLA_ART_DIR ${YORLA_GEN_DIR}/art)
set(YORLA_ART_STAMP ${CMAKE_BINARY_DIR}/art.stamp)

cmake_host_system_information(RESULT _yorla_cores QUERY NUMBER_OF_LOGICAL_CORES)
if(_yorla_cores GREATER 4)
  set(_yorla_cores 4)
endif()

add_custom_command(
  OUTPUT ${YORLA_ART_STAMP} ${YORLA_ART_DIR}/manifest.json
  COMMAND artgen ${YORLA_SVG_DIR} ${YORLA_ART_DIR}/manifest.json ${CMAKE_SOURCE_DIR}/data/art
  COMMAND sh ${CMAKE_CURRENT_LIST_DIR}/rasterise.sh ${RSVG_CONVERT} ${YORLA_SVG_DIR} ${YORLA_ART_DIR} ${_yorla_cores}
  COMMAND ${CMAKE_COMMAND} -E touch ${YORLA_ART_STAMP}
  DEPENDS artgen ${CMAKE_CURRENT_LIST_DIR}/rasterise.sh ${YORLA_HAND_ART}
  COMMENT "Drawing sprites into ${YORLA_ART_DIR}"
  VERBATIM)

set(YORLA_SOUNDS click countdown start capsule break checkpoint dead coin bgm)
set(YORLA_SOUND_FILES "")
foreach(sound ${YORLA_SOUNDS})
  list(APPEND YORLA_SOUND_FILES ${YORLA_GEN_DIR}/sounds/${sound}.wav)
endforeach()

add_custom_command(
  OUTPUT ${YORLA_SOUND_FILES}
  COMMAND soundgen ${YORLA_GEN_DIR}/sounds
  DEPENDS soundgen
  COMMENT "Synthesising sounds into ${YORLA_GEN_DIR}/sounds"
  VERBATIM)

# The game's icon for the desktop, from the same source as the window's (the sprite app/icon): the hicolor theme's
# sizes, installed under share/icons.
set(YORLA_ICON_SIZES 16 24 32 48 64 128 256 512)
set(YORLA_ICON_FILES "")
foreach(size ${YORLA_ICON_SIZES})
  set(icon ${YORLA_GEN_DIR}/icons/hicolor/${size}x${size}/apps/${YORLA_APP_ID}.png)
  add_custom_command(
    OUTPUT ${icon}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${YORLA_GEN_DIR}/icons/hicolor/${size}x${size}/apps
    COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -f png -o ${icon} ${CMAKE_SOURCE_DIR}/data/art/app/icon.svg
    DEPENDS ${CMAKE_SOURCE_DIR}/data/art/app/icon.svg
    VERBATIM)
  list(APPEND YORLA_ICON_FILES ${icon})
endforeach()

add_custom_target(yorla_assets ALL DEPENDS ${YORLA_ART_STAMP} ${YORLA_ART_DIR}/manifest.json ${YORLA_SOUND_FILES}
  ${YORLA_ICON_FILES})
