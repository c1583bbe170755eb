# The browser build (Emscripten), included by the top CMakeLists.txt in place of the pkg-config
# look-ups. Its libraries are static WebAssembly builds made by scripts/build-web-deps.sh; the page
# ships the game's pictures, sounds and fonts, so there is no fontconfig. scripts/build-web.sh drives
# the whole build.

if(DEFINED ENV{PELMARK_WEB_PREFIX})
  set(_web_prefix_default "$ENV{PELMARK_WEB_PREFIX}")
else()
  set(_web_prefix_default "$ENV{HOME}/.cache/pelmark-web-deps")
endif()
set(PELMARK_WEB_PREFIX "${_web_prefix_default}" CACHE PATH
    "Where scripts/build-web-deps.sh installed the WebAssembly libraries")

# The world score board the page plays for unless its address names another (pelmark.html?board=URL);
# empty: none. scripts/build-web.sh --board URL sets it, and checks it is a plain http(s) address.
set(PELMARK_WEB_BOARD "" CACHE STRING "The score board's address written into the page (empty: none)")
if(NOT PELMARK_WEB_BOARD STREQUAL "" AND NOT PELMARK_WEB_BOARD MATCHES "^https?://[^\"<>& ]+$")
  message(FATAL_ERROR "PELMARK_WEB_BOARD must be an http:// or https:// address: ${PELMARK_WEB_BOARD}")
endif()

# WebAssembly SIMD (128-bit vectors, in every current browser): the compiler vectorises the row loops
# of raster/ and the mixer as a native build's do with SSE or AVX2. The arithmetic is the same
# (no fast-math), so traces and pictures stay those of the native build. The page also carries the
# same game built without it, pelmark-scalar.wasm, for the browsers that lack it (Safari before 16.4;
# pelmark.html's feature test picks one): see pelmark_web_scalar_code below. OFF makes the whole page
# scalar (both files the same code), for comparison.
option(PELMARK_WEB_SIMD "Build the page with WebAssembly SIMD (-msimd128)" ON)
if(PELMARK_WEB_SIMD)
  add_compile_options(-msimd128 -mbulk-memory)
  add_link_options(-msimd128 -mbulk-memory)
endif()

# The same target names the native build gets from pkg-config, linked by full path.
include(${CMAKE_CURRENT_LIST_DIR}/prefixed_libraries.cmake)
pelmark_prefixed_libraries("${PELMARK_WEB_PREFIX}" "run scripts/build-web-deps.sh (or set PELMARK_WEB_PREFIX)")
# No threads in the page (no SharedArrayBuffer needed): streamed sounds decode on the game thread.
add_library(Threads::Threads INTERFACE IMPORTED GLOBAL)

# The fonts the page ships (cmake/shipped_fonts.cmake), cut down to the characters in the game's
# sources (packaging/web/subset_fonts.py: about 0.5 MB instead of 20 MB, glyphs unchanged).
pelmark_require_shipped_fonts()
set(PELMARK_WEB_FONTS_DIR "${CMAKE_BINARY_DIR}/web-fonts")
set(_web_fonts ${PELMARK_SHIPPED_FONT_FILES})
set(PELMARK_WEB_FONT_FILES "")
foreach(font ${_web_fonts})
  get_filename_component(_name "${font}" NAME)
  list(APPEND PELMARK_WEB_FONT_FILES "${PELMARK_WEB_FONTS_DIR}/${_name}")
endforeach()
file(GLOB_RECURSE _web_text_sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/src/*.cpp" "${CMAKE_SOURCE_DIR}/src/*.h")
add_custom_command(OUTPUT ${PELMARK_WEB_FONT_FILES}
  COMMAND /usr/bin/python3 "${CMAKE_SOURCE_DIR}/packaging/web/subset_fonts.py" "${PELMARK_WEB_FONTS_DIR}"
          "${CMAKE_SOURCE_DIR}/src" ${_web_fonts}
  DEPENDS "${CMAKE_SOURCE_DIR}/packaging/web/subset_fonts.py" ${_web_fonts} ${_web_text_sources}
  COMMENT "Cutting the page's fonts down to the game's characters")
add_custom_target(pelmark_web_fonts DEPENDS ${PELMARK_WEB_FONT_FILES})

# pelmark-scalar.wasm: the game without SIMD. With SIMD on, the same sources are built once more in
# scalar/ inside this build folder (its own object files, the same flags but -msimd128; only its game,
# not its page). The page has one pelmark.js for both, so the scalar one's pelmark.js must be this
# one's but for the title package's random id: scalar_code.py checks that, then copies the wasm (the
# service worker's stamp, which needs it, makes it part of pelmark_web_app). With SIMD off, pelmark.wasm
# is already scalar and is copied as it is.
function(pelmark_web_scalar_code target)
  set(scalar "${CMAKE_BINARY_DIR}/pelmark-scalar.wasm")
  if(NOT PELMARK_WEB_SIMD)
    add_custom_command(OUTPUT "${scalar}"
      COMMAND ${CMAKE_COMMAND} -E copy "${CMAKE_BINARY_DIR}/pelmark.wasm" "${scalar}"
      DEPENDS ${target}
      COMMENT "pelmark.wasm is already without SIMD: copying it to pelmark-scalar.wasm")
    return()
  endif()
  include(ExternalProject)
  set(dir "${CMAKE_BINARY_DIR}/scalar")
  ExternalProject_Add(pelmark_web_scalar_build
    SOURCE_DIR "${CMAKE_SOURCE_DIR}"
    BINARY_DIR "${dir}"
    PREFIX "${CMAKE_BINARY_DIR}/scalar-project"
    CMAKE_CACHE_ARGS
      "-DCMAKE_TOOLCHAIN_FILE:FILEPATH=${CMAKE_TOOLCHAIN_FILE}"
      "-DCMAKE_CROSSCOMPILING_EMULATOR:STRING=${CMAKE_CROSSCOMPILING_EMULATOR}"
      "-DCMAKE_BUILD_TYPE:STRING=${CMAKE_BUILD_TYPE}"
      "-DPELMARK_WEB_PREFIX:PATH=${PELMARK_WEB_PREFIX}"
      "-DPELMARK_WEB_SIMD:BOOL=OFF"
      # A profiling build's --profiling-funcs (tests/web/profile-play.js): both games' pelmark.js alike.
      "-DCMAKE_EXE_LINKER_FLAGS:STRING=${CMAKE_EXE_LINKER_FLAGS}"
    # $(MAKE): the scalar objects share this build's parallel jobs.
    BUILD_COMMAND $(MAKE) ${target}
    BUILD_ALWAYS ON
    BUILD_BYPRODUCTS "${dir}/pelmark.js" "${dir}/pelmark.wasm"
    INSTALL_COMMAND "")
  # pelmark.js is given its steady package id first (as the stamp below does, then finding nothing to
  # change), so that it is not newer than pelmark-scalar.wasm when the build is done.
  add_custom_command(OUTPUT "${scalar}"
    COMMAND /usr/bin/python3 "${CMAKE_SOURCE_DIR}/packaging/web/steady_package_id.py"
            "${CMAKE_BINARY_DIR}/pelmark.js" "${CMAKE_BINARY_DIR}/pelmark.data"
    COMMAND /usr/bin/python3 "${CMAKE_SOURCE_DIR}/packaging/web/scalar_code.py" "${CMAKE_BINARY_DIR}" "${dir}"
    DEPENDS ${target} pelmark_web_scalar_build "${dir}/pelmark.js" "${dir}/pelmark.wasm"
            "${CMAKE_SOURCE_DIR}/packaging/web/scalar_code.py" "${CMAKE_SOURCE_DIR}/packaging/web/steady_package_id.py"
    COMMENT "Checking the scalar game's pelmark.js is this one's; copying its code to pelmark-scalar.wasm")
endfunction()

# Makes `target` the page: pelmark.js, .wasm (and pelmark-scalar.wasm), the preloaded .data (what
# the title needs), pelmark-play.data and pelmark-rest.data (what play opens, and the rest, fetched by
# the page after the start), with pelmark.html and the page's modules (packaging/web/pelmark.html and
# page/, the files packaging/web/page_files.txt lists).
function(pelmark_web_page target)
  # Written to a file so that no shell or make quoting touches the '$' names.
  set(funcs_file "${CMAKE_BINARY_DIR}/web-library-funcs.json")
  file(WRITE "${funcs_file}" "[\"$autoResumeAudioContext\", \"$dynCall\"]\n")
  # A scene's set-up waits where it opens a file still on its way (src/platform/core/system.cpp,
  # WaitForGameFile), and is reached through the scene manager's factory (a std::function) and its
  # calls of the scene: those indirect calls are instrumented too, in the functions that hold them
  # and in the frame loop, into which the optimiser may inline them (main; names as in the linker's
  # name section).
  # Rewritten only when it changes, and the game relinked then.
  set(asyncify_add_file "${CMAKE_BINARY_DIR}/web-asyncify-add.json")
  file(WRITE "${asyncify_add_file}.new" "[\"main\", \"CSceneMgr::*\", \"*CBaseScene*\"]\n")
  configure_file("${asyncify_add_file}.new" "${asyncify_add_file}" COPYONLY)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS "${asyncify_add_file}")
  # The game lands at the top of the build folder, beside the page.
  set_target_properties(${target} PROPERTIES SUFFIX ".js" RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}")
  target_link_options(${target} PRIVATE
    # The frame loop keeps its shape: Present() sleeps through Asyncify until the browser's next
    # animation frame. Only direct calls lead to the sleeps (src/platform/ports/web/pacing.cpp turns SDL's
    # own off), so indirect calls stay uninstrumented, a third smaller and faster code, but for the few
    # on the way to a scene's set-up (the add-list above).
    -sASYNCIFY=1 -sASYNCIFY_STACK_SIZE=65536 -sASYNCIFY_IGNORE_INDIRECT=1
    "-sASYNCIFY_ADD=@${asyncify_add_file}"
    -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
    -sENVIRONMENT=web
    # The settings folder kept in IndexedDB, and what the page's controls call.
    -lidbfs.js
    # What the page calls (packaging/web/page/game.js declares each).
    -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_pelmark_save_replay,_pelmark_write_replay,_pelmark_replay_problem,_pelmark_read_frame,_pelmark_set_volume
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${funcs_file}"
    # SHELL: keeps each option with its value (CMake would merge the repeated --preload-file).
    "SHELL:--preload-file ${PELMARK_WEB_FONTS_DIR}@/fonts")
  # The .data the game starts with holds the title's files and the fonts (packaging/web/title_files.txt);
  # the rest comes after the start in pelmark-play.data and pelmark-rest.data (packaging/web/pack_rest.py,
  # loaded by the page).
  set(title_list "${CMAKE_SOURCE_DIR}/packaging/web/title_files.txt")
  file(STRINGS "${title_list}" title_lines)
  set(title_files "")
  foreach(line ${title_lines})
    string(STRIP "${line}" name)
    if(name STREQUAL "" OR name MATCHES "^#")
      continue()
    endif()
    if(NOT EXISTS "${CMAKE_SOURCE_DIR}/assets/${name}")
      message(FATAL_ERROR "${title_list} names ${name}, which is not in assets/")
    endif()
    list(APPEND title_files "${CMAKE_SOURCE_DIR}/assets/${name}")
    target_link_options(${target} PRIVATE "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets/${name}@/${name}")
  endforeach()
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${title_list}")
  # Emscripten's JavaScript optimiser needs Debian's node modules (the machine's node may be another).
  set_property(TARGET ${target} PROPERTY RULE_LAUNCH_LINK
    "${CMAKE_COMMAND} -E env NODE_PATH=/usr/share/nodejs")
  # Relink (and repack the .data) when the shipped files change.
  file(GLOB_RECURSE data_files CONFIGURE_DEPENDS
    "${CMAKE_SOURCE_DIR}/assets/pic/*" "${CMAKE_SOURCE_DIR}/assets/sound/*")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${title_files} ${PELMARK_WEB_FONT_FILES})
  add_dependencies(${target} pelmark_web_fonts)
  # Then, fetched one after the other: what the play scene opens (packaging/web/play_files.txt, in
  # its order), and every other file.
  set(play_list "${CMAKE_SOURCE_DIR}/packaging/web/play_files.txt")
  set(play "${CMAKE_BINARY_DIR}/pelmark-play.data")
  add_custom_command(OUTPUT "${play}"
    COMMAND /usr/bin/python3 "${CMAKE_SOURCE_DIR}/packaging/web/pack_rest.py" "${play}" "${CMAKE_SOURCE_DIR}/assets"
            --only "${play_list}"
    DEPENDS "${CMAKE_SOURCE_DIR}/packaging/web/pack_rest.py" "${play_list}" ${data_files}
    COMMENT "Packing the play scene's files into pelmark-play.data")
  set(rest "${CMAKE_BINARY_DIR}/pelmark-rest.data")
  add_custom_command(OUTPUT "${rest}"
    COMMAND /usr/bin/python3 "${CMAKE_SOURCE_DIR}/packaging/web/pack_rest.py" "${rest}" "${CMAKE_SOURCE_DIR}/assets"
            --not "${title_list}" --not "${play_list}"
    DEPENDS "${CMAKE_SOURCE_DIR}/packaging/web/pack_rest.py" "${title_list}" "${play_list}" ${data_files}
    COMMENT "Packing the files neither the title nor play opens into pelmark-rest.data")

  # What makes the page an installable app that plays offline: the manifest, the icons (made from the
  # game's own generated icon) and the service worker, stamped with a digest of this build's files.
  set(icon_source "${CMAKE_SOURCE_DIR}/assets/icons/hicolor/256x256/apps/pelmark.png")
  set(icons "")
  foreach(name icon-192.png icon-512.png icon-maskable-512.png apple-touch-icon.png)
    list(APPEND icons "${CMAKE_BINARY_DIR}/${name}")
  endforeach()
  add_custom_command(OUTPUT ${icons}
    COMMAND /usr/bin/python3 "${CMAKE_SOURCE_DIR}/packaging/web/make_icons.py" "${icon_source}" "${CMAKE_BINARY_DIR}"
    DEPENDS "${CMAKE_SOURCE_DIR}/packaging/web/make_icons.py" "${icon_source}"
    COMMENT "Making the page's icons from the game's icon")
  add_custom_command(OUTPUT "${CMAKE_BINARY_DIR}/pelmark.webmanifest"
    COMMAND ${CMAKE_COMMAND} -E copy "${CMAKE_SOURCE_DIR}/packaging/web/pelmark.webmanifest" "${CMAKE_BINARY_DIR}/"
    DEPENDS "${CMAKE_SOURCE_DIR}/packaging/web/pelmark.webmanifest")
  add_custom_target(pelmark_web_app_files DEPENDS ${icons} "${CMAKE_BINARY_DIR}/pelmark.webmanifest")
  add_dependencies(${target} pelmark_web_app_files)
  # The page and its modules, as packaging/web/page_files.txt lists them; pelmark.html names each
  # module for the browser to ask for at once.
  set(page_list "${CMAKE_SOURCE_DIR}/packaging/web/page_files.txt")
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${page_list}")
  file(STRINGS "${page_list}" page_lines)
  set(page_modules "")
  set(PELMARK_PAGE_MODULES "")
  foreach(line ${page_lines})
    string(STRIP "${line}" name)
    if(name MATCHES "^page/.+\\.js$")
      if(NOT EXISTS "${CMAKE_SOURCE_DIR}/packaging/web/${name}")
        message(FATAL_ERROR "${page_list} names ${name}, which is not in packaging/web/")
      endif()
      list(APPEND page_modules "${CMAKE_BINARY_DIR}/${name}")
      string(APPEND PELMARK_PAGE_MODULES "<link rel=\"modulepreload\" href=\"${name}\">\n")
      add_custom_command(OUTPUT "${CMAKE_BINARY_DIR}/${name}"
        COMMAND ${CMAKE_COMMAND} -E copy "${CMAKE_SOURCE_DIR}/packaging/web/${name}" "${CMAKE_BINARY_DIR}/${name}"
        DEPENDS "${CMAKE_SOURCE_DIR}/packaging/web/${name}")
    endif()
  endforeach()
  file(GLOB page_sources CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/packaging/web/page/*.js")
  foreach(source ${page_sources})
    file(RELATIVE_PATH name "${CMAKE_SOURCE_DIR}/packaging/web" "${source}")
    if(NOT "${CMAKE_BINARY_DIR}/${name}" IN_LIST page_modules)
      message(FATAL_ERROR "packaging/web/${name} is not in ${page_list}: the page would miss it offline")
    endif()
  endforeach()
  string(STRIP "${PELMARK_PAGE_MODULES}" PELMARK_PAGE_MODULES)
  configure_file("${CMAKE_SOURCE_DIR}/packaging/web/pelmark.html" "${CMAKE_BINARY_DIR}/pelmark.html" @ONLY)
  add_custom_target(pelmark_web_page_files DEPENDS ${page_modules})
  pelmark_web_scalar_code(${target})

  # pelmark_web_app: the whole page, the service worker stamped last (scripts/build-web.sh builds it),
  # after the title's package in pelmark.js is given an id made from its contents (the linker's is
  # random), so the same tree gives the same pelmark.js and the same version.
  add_custom_command(OUTPUT "${CMAKE_BINARY_DIR}/sw.js"
    COMMAND /usr/bin/python3 "${CMAKE_SOURCE_DIR}/packaging/web/steady_package_id.py"
            "${CMAKE_BINARY_DIR}/pelmark.js" "${CMAKE_BINARY_DIR}/pelmark.data"
    COMMAND /usr/bin/python3 "${CMAKE_SOURCE_DIR}/packaging/web/stamp_sw.py"
            "${CMAKE_SOURCE_DIR}/packaging/web/sw.js" "${page_list}" "${CMAKE_BINARY_DIR}"
    DEPENDS ${target} pelmark_web_page_files "${CMAKE_SOURCE_DIR}/packaging/web/sw.js"
            "${CMAKE_SOURCE_DIR}/packaging/web/stamp_sw.py" "${CMAKE_SOURCE_DIR}/packaging/web/page_files.py"
            "${CMAKE_SOURCE_DIR}/packaging/web/steady_package_id.py"
            "${page_list}" "${CMAKE_BINARY_DIR}/pelmark.html" ${page_modules}
            ${icons} "${CMAKE_BINARY_DIR}/pelmark.webmanifest" "${play}" "${rest}" "${CMAKE_BINARY_DIR}/pelmark-scalar.wasm"
    COMMENT "Stamping the service worker with this build's version")
  add_custom_target(pelmark_web_app ALL DEPENDS "${CMAKE_BINARY_DIR}/sw.js")
endfunction()
