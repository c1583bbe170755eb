# The fonts the builds without fontconfig carry (the browser page and the Windows zip): Debian's IPA
# fonts, one entry a family as FAMILY=FILE, FILE as Debian installs it (fonts-ipafont-gothic,
# fonts-ipafont-mincho). The one list: cmake/web.cmake and cmake/windows.cmake ship these files,
# and src/platform/core/shipped_fonts.cpp's table (family -> fonts/NAME) is written from it here.
set(PELMARK_SHIPPED_FONTS
  "IPAGothic=/usr/share/fonts/opentype/ipafont-gothic/ipag.ttf"
  "IPAPGothic=/usr/share/fonts/opentype/ipafont-gothic/ipagp.ttf"
  "IPAMincho=/usr/share/fonts/opentype/ipafont-mincho/ipam.ttf")
# The licences that go with them (the Windows zip carries them beside the fonts).
set(PELMARK_SHIPPED_FONT_DOCS
  /usr/share/doc/fonts-ipafont-gothic/copyright
  /usr/share/doc/fonts-ipafont-mincho/copyright)

set(PELMARK_SHIPPED_FONT_FILES "")
set(_table "// Written by cmake/shipped_fonts.cmake from its list: do not edit.\n")
foreach(entry ${PELMARK_SHIPPED_FONTS})
  string(REGEX MATCH "^([^=]+)=(.+)$" _ok "${entry}")
  if(NOT _ok)
    message(FATAL_ERROR "cmake/shipped_fonts.cmake: '${entry}' is not FAMILY=FILE")
  endif()
  set(_family "${CMAKE_MATCH_1}")
  set(_file "${CMAKE_MATCH_2}")
  get_filename_component(_name "${_file}" NAME)
  list(APPEND PELMARK_SHIPPED_FONT_FILES "${_file}")
  string(APPEND _table "{\"${_family}\", \"fonts/${_name}\"},\n")
endforeach()
set(PELMARK_SHIPPED_FONTS_TABLE_DIR "${CMAKE_BINARY_DIR}/generated")
# Written only when it changes, so the table's one source file is not rebuilt at every configure.
file(CONFIGURE OUTPUT "${PELMARK_SHIPPED_FONTS_TABLE_DIR}/shipped_fonts_table.inc" CONTENT "${_table}" @ONLY)

# Fails the configure when a shipped file is missing (the builds that ship them call this).
function(pelmark_require_shipped_fonts)
  foreach(file ${PELMARK_SHIPPED_FONT_FILES} ${PELMARK_SHIPPED_FONT_DOCS})
    if(NOT EXISTS "${file}")
      message(FATAL_ERROR "${file} is missing: apt-get install fonts-ipafont-gothic fonts-ipafont-mincho")
    endif()
  endforeach()
endfunction()
