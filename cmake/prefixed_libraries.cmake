# The browser and Windows builds link the static libraries that scripts/build-web-deps.sh or
# scripts/build-windows-deps.sh installed under one prefix, by full path, under the target names
# the native build gets from pkg-config.
#
#   pelmark_prefixed_libraries(PREFIX HINT [LIBRARY...])
# HINT says how to make a missing library; the LIBRARY arguments are what SDL2 needs of the system.
function(pelmark_prefixed_libraries prefix hint)
  foreach(lib SDL2_ttf freetype SDL2_image SDL2 vorbisfile vorbis ogg gif)
    set(path "${prefix}/lib/lib${lib}.a")
    if(NOT EXISTS "${path}")
      message(FATAL_ERROR "${path} is missing: ${hint}")
    endif()
    set(lib_${lib} "${path}")
  endforeach()
  add_library(PkgConfig::SDL2 INTERFACE IMPORTED GLOBAL)
  set_target_properties(PkgConfig::SDL2 PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${prefix}/include/SDL2;${prefix}/include"
    INTERFACE_LINK_LIBRARIES "${lib_SDL2_ttf};${lib_freetype};${lib_SDL2_image};${lib_SDL2};${ARGN}")
  add_library(PkgConfig::VORBISFILE INTERFACE IMPORTED GLOBAL)
  set_target_properties(PkgConfig::VORBISFILE PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${prefix}/include"
    INTERFACE_LINK_LIBRARIES "${lib_vorbisfile};${lib_vorbis};${lib_ogg}")
  add_library(GIF::GIF INTERFACE IMPORTED GLOBAL)
  set_target_properties(GIF::GIF PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES "${prefix}/include"
    INTERFACE_LINK_LIBRARIES "${lib_gif}")
endfunction()
