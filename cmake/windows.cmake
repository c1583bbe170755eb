# The Windows build, cross-compiled on Debian with MinGW-w64 (scripts/build-windows.sh drives it).
# This one file has two roles:
#  - as CMAKE_TOOLCHAIN_FILE it names the cross compilers (posix thread model: the game uses
#    std::thread) and where the Windows libraries are (also used by scripts/build-windows-deps.sh);
#  - included by the top CMakeLists.txt (PELMARK_WINDOWS_CONFIG set) it defines the library targets
#    the native build gets from pkg-config, linked statically, so the programs need no DLL beyond
#    Windows' own, and the rules that pack the zip.

if(DEFINED ENV{PELMARK_WINDOWS_PREFIX} AND NOT PELMARK_WINDOWS_PREFIX)
  set(PELMARK_WINDOWS_PREFIX "$ENV{PELMARK_WINDOWS_PREFIX}")
endif()
if(NOT PELMARK_WINDOWS_PREFIX)
  set(PELMARK_WINDOWS_PREFIX "$ENV{HOME}/.cache/pelmark-windows-deps")
endif()
set(PELMARK_WINDOWS_PREFIX "${PELMARK_WINDOWS_PREFIX}" CACHE PATH
    "Where scripts/build-windows-deps.sh installed the Windows libraries")

if(NOT PELMARK_WINDOWS_CONFIG)
  # ---- toolchain ----
  set(CMAKE_SYSTEM_NAME Windows)
  set(CMAKE_SYSTEM_PROCESSOR x86_64)
  set(_mingw x86_64-w64-mingw32)
  set(CMAKE_C_COMPILER ${_mingw}-gcc-posix)
  set(CMAKE_CXX_COMPILER ${_mingw}-g++-posix)
  set(CMAKE_RC_COMPILER ${_mingw}-windres)
  set(CMAKE_OBJCOPY ${_mingw}-objcopy CACHE FILEPATH "")
  set(CMAKE_STRIP ${_mingw}-strip CACHE FILEPATH "")
  set(CMAKE_AR ${_mingw}-ar CACHE FILEPATH "")
  set(CMAKE_RANLIB ${_mingw}-ranlib CACHE FILEPATH "")
  set(CMAKE_FIND_ROOT_PATH /usr/${_mingw} "${PELMARK_WINDOWS_PREFIX}")
  set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
  set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
  set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
  set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
  return()
endif()

# ---- the game's configuration (after project()) ----
# The libraries under the names the native build gets from pkg-config, with what the static SDL2
# needs from Windows itself.
include(${CMAKE_CURRENT_LIST_DIR}/prefixed_libraries.cmake)
pelmark_prefixed_libraries("${PELMARK_WINDOWS_PREFIX}"
  "run scripts/build-windows-deps.sh (or set PELMARK_WINDOWS_PREFIX)"
  m kernel32 user32 gdi32 winmm imm32 ole32 oleaut32 version uuid advapi32 setupapi shell32)
find_package(Threads REQUIRED)
# libcurl for the score board, static, its TLS Windows' own Schannel: Windows' DLLs are all it needs.
if(NOT EXISTS "${PELMARK_WINDOWS_PREFIX}/lib/libcurl.a")
  message(FATAL_ERROR "${PELMARK_WINDOWS_PREFIX}/lib/libcurl.a is missing: run scripts/build-windows-deps.sh "
                      "(or set PELMARK_WINDOWS_PREFIX)")
endif()
add_library(PkgConfig::CURL INTERFACE IMPORTED GLOBAL)
set_target_properties(PkgConfig::CURL PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${PELMARK_WINDOWS_PREFIX}/include"
  INTERFACE_COMPILE_DEFINITIONS CURL_STATICLIB
  INTERFACE_LINK_LIBRARIES "${PELMARK_WINDOWS_PREFIX}/lib/libcurl.a;ws2_32;crypt32;secur32;bcrypt;advapi32")

# Everything linked in: the C++ runtime and winpthreads too, so the zip needs no DLL.
add_link_options(-static -static-libgcc -static-libstdc++)

# The fonts the zip ships (cmake/shipped_fonts.cmake), whole and unchanged, with their licences.
pelmark_require_shipped_fonts()

# A small tool built for Windows too: how often the system's math library disagrees with the game's.
add_executable(bench_math_agreement "${CMAKE_SOURCE_DIR}/bench/math_agreement.cpp")
target_link_libraries(bench_math_agreement PRIVATE pelmark_platform)

# Windows resources for one program: the game's icon, its manifest and version information.
function(_pelmark_windows_resources target)
  set(PELMARK_ICO "${CMAKE_BINARY_DIR}/pelmark.ico")
  set(PELMARK_RC_NAME "${target}")
  set(PELMARK_MANIFEST "${CMAKE_BINARY_DIR}/pelmark.manifest")
  configure_file("${CMAKE_SOURCE_DIR}/packaging/windows/pelmark.manifest" "${PELMARK_MANIFEST}" @ONLY)
  configure_file("${CMAKE_SOURCE_DIR}/packaging/windows/pelmark.rc.in" "${CMAKE_BINARY_DIR}/${target}.rc" @ONLY)
  target_sources(${target} PRIVATE "${CMAKE_BINARY_DIR}/${target}.rc")
  # The resource compiler reads these too; CMake does not see that by itself.
  set_source_files_properties("${CMAKE_BINARY_DIR}/${target}.rc" TARGET_DIRECTORY ${target} PROPERTIES
    OBJECT_DEPENDS "${PELMARK_MANIFEST};${PELMARK_ICO}")
  # The programs live in src/: a target, not a file rule, makes them wait for the icon.
  add_dependencies(${target} pelmark_icon)
endfunction()

function(pelmark_windows_zip)
  set(sizes 16 32 48 64 128 256)
  set(pngs "")
  foreach(size ${sizes})
    list(APPEND pngs "${CMAKE_SOURCE_DIR}/assets/icons/hicolor/${size}x${size}/apps/pelmark.png")
  endforeach()
  add_custom_command(OUTPUT "${CMAKE_BINARY_DIR}/pelmark.ico"
    COMMAND /usr/bin/python3 "${CMAKE_SOURCE_DIR}/packaging/windows/make_ico.py"
            "${CMAKE_BINARY_DIR}/pelmark.ico" ${pngs}
    DEPENDS "${CMAKE_SOURCE_DIR}/packaging/windows/make_ico.py" ${pngs}
    COMMENT "Packing the game's icon")
  add_custom_target(pelmark_icon DEPENDS "${CMAKE_BINARY_DIR}/pelmark.ico")
  _pelmark_windows_resources(pelmark)
  _pelmark_windows_resources(pelmark-headless)
  # The game is a windowed program (no console window); the headless runner stays a console program.
  set_target_properties(pelmark PROPERTIES WIN32_EXECUTABLE ON)

  set(name "pelmark-${PROJECT_VERSION}-windows-x64")
  set(stage "${CMAKE_BINARY_DIR}/zip/${name}")
  # Each font package's licence as fonts/LICENSE-<package without fonts->.txt (LICENSE-ipafont-gothic.txt).
  set(font_licences "")
  foreach(doc ${PELMARK_SHIPPED_FONT_DOCS})
    get_filename_component(package "${doc}" DIRECTORY)
    get_filename_component(package "${package}" NAME)
    string(REGEX REPLACE "^fonts-" "" package "${package}")
    list(APPEND font_licences COMMAND "${CMAKE_COMMAND}" -E copy "${doc}" "${stage}/fonts/LICENSE-${package}.txt")
  endforeach()
  set(zip "${CMAKE_BINARY_DIR}/${name}.zip")
  set(symbols_stage "${CMAKE_BINARY_DIR}/symbols/${name}-symbols")
  set(symbols_zip "${CMAKE_BINARY_DIR}/${name}-symbols.zip")
  configure_file("${CMAKE_SOURCE_DIR}/packaging/windows/README.txt.in" "${CMAKE_BINARY_DIR}/README.txt" @ONLY
                 NEWLINE_STYLE CRLF)
  file(GLOB_RECURSE data_files CONFIGURE_DEPENDS
    "${CMAKE_SOURCE_DIR}/assets/pic/*" "${CMAKE_SOURCE_DIR}/assets/sound/*")
  add_custom_command(OUTPUT "${zip}" "${symbols_zip}"
    COMMAND "${CMAKE_COMMAND}" -E rm -rf "${CMAKE_BINARY_DIR}/zip" "${CMAKE_BINARY_DIR}/symbols"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${stage}/fonts"
    COMMAND "${CMAKE_COMMAND}" -E make_directory "${symbols_stage}"
    # The programs ship stripped; their symbols go into a zip of their own for whoever debugs a
    # report (as Debian's dbgsym packages do), linked to the programs by name and checksum.
    COMMAND "${CMAKE_OBJCOPY}" --only-keep-debug "$<TARGET_FILE:pelmark>" "${symbols_stage}/pelmark.exe.debug"
    COMMAND "${CMAKE_OBJCOPY}" --only-keep-debug "$<TARGET_FILE:pelmark-headless>"
            "${symbols_stage}/pelmark-headless.exe.debug"
    COMMAND "${CMAKE_COMMAND}" -E chdir "${symbols_stage}" "${CMAKE_OBJCOPY}" --strip-all
            --add-gnu-debuglink=pelmark.exe.debug "$<TARGET_FILE:pelmark>" "${stage}/pelmark.exe"
    COMMAND "${CMAKE_COMMAND}" -E chdir "${symbols_stage}" "${CMAKE_OBJCOPY}" --strip-all
            --add-gnu-debuglink=pelmark-headless.exe.debug "$<TARGET_FILE:pelmark-headless>"
            "${stage}/pelmark-headless.exe"
    COMMAND "${CMAKE_COMMAND}" -E copy "${CMAKE_BINARY_DIR}/README.txt" "${stage}/"
    COMMAND "${CMAKE_COMMAND}" -E copy_directory "${CMAKE_SOURCE_DIR}/assets/pic" "${stage}/pic"
    COMMAND "${CMAKE_COMMAND}" -E copy_directory "${CMAKE_SOURCE_DIR}/assets/sound" "${stage}/sound"
    COMMAND "${CMAKE_COMMAND}" -E copy ${PELMARK_SHIPPED_FONT_FILES} "${stage}/fonts/"
    ${font_licences}
    COMMAND "${CMAKE_COMMAND}" -E copy_directory "${PELMARK_WINDOWS_PREFIX}/share/licenses" "${stage}/licenses"
    COMMAND "${CMAKE_COMMAND}" -E copy "${CMAKE_SOURCE_DIR}/third_party/musl-math/COPYRIGHT" "${stage}/licenses/musl.txt"
    # MinGW-w64's run time and winpthreads, linked in statically.
    COMMAND "${CMAKE_COMMAND}" -E copy /usr/share/doc/mingw-w64-x86-64-dev/copyright "${stage}/licenses/mingw-w64.txt"
    COMMAND "${CMAKE_COMMAND}" -E rm -f "${zip}"
    COMMAND "${CMAKE_COMMAND}" -E chdir "${CMAKE_BINARY_DIR}/zip"
            "${CMAKE_COMMAND}" -E tar cf "${zip}" --format=zip "${name}"
    COMMAND "${CMAKE_COMMAND}" -E rm -f "${symbols_zip}"
    COMMAND "${CMAKE_COMMAND}" -E chdir "${CMAKE_BINARY_DIR}/symbols"
            "${CMAKE_COMMAND}" -E tar cf "${symbols_zip}" --format=zip "${name}-symbols"
    DEPENDS pelmark pelmark-headless "${CMAKE_BINARY_DIR}/README.txt" ${data_files} ${PELMARK_SHIPPED_FONT_FILES} ${PELMARK_SHIPPED_FONT_DOCS}
    COMMENT "Packing ${name}.zip")
  add_custom_target(windows_zip ALL DEPENDS "${zip}")

  # The installer beside the zip, made from the same folder (packaging/windows/pelmark.nsi).
  find_program(PELMARK_MAKENSIS makensis)
  set(setup "${CMAKE_BINARY_DIR}/pelmark-${PROJECT_VERSION}-setup.exe")
  if(PELMARK_MAKENSIS)
    add_custom_command(OUTPUT "${setup}"
      COMMAND "${PELMARK_MAKENSIS}" -V2 -INPUTCHARSET UTF8 "-DVERSION=${PROJECT_VERSION}" "-DSTAGE=${stage}"
              "-DICON=${CMAKE_BINARY_DIR}/pelmark.ico" "-DOUTFILE=${setup}"
              "${CMAKE_SOURCE_DIR}/packaging/windows/pelmark.nsi"
      DEPENDS "${zip}" "${CMAKE_SOURCE_DIR}/packaging/windows/pelmark.nsi"
      COMMENT "Making pelmark-${PROJECT_VERSION}-setup.exe")
    add_custom_target(windows_installer DEPENDS "${setup}")
  else()
    add_custom_target(windows_installer
      COMMAND "${CMAKE_COMMAND}" -E echo "makensis not found: apt-get install nsis" 1>&2
      COMMAND "${CMAKE_COMMAND}" -E false)
  endif()
endfunction()
