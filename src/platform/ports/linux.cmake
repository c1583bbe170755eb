# The Linux port (and any other POSIX desktop): every file it builds, named one by one. A new file
# is built only once it is named here. Paths are relative to this folder; the names are turned into
# full paths at the end. src/CMakeLists.txt includes the one port a build is for;
# scripts/check-layers.py reads these lists (every file under ports/ in a list, none twice, a port's
# own folder in its own list only, the back end's files in sdl/ folders only) and scripts/lint.sh
# lints what this list names.
#
# Besides its own folder the port takes from ports/shared/: posix/ (the POSIX C library, the Unix
# data layout), desktop/ (threads, a whole C++ library, a sound card that plays at once), threads/
# (the workers of jobs and movies), fontconfig/ (the installed fonts), glibc/ (the allocator tuned)
# and generic/ (the do-nothing or plain answers of jobs this port has nothing of its own for).

# The SDL-free part, built into the platform's core.
set(PELMARK_PORT_SOURCES
    shared/posix/data_layout.cpp
    shared/posix/file_sync.cpp
    shared/posix/local_time.cpp
    shared/desktop/double_text.cpp
    shared/desktop/sound_system.cpp
    shared/fontconfig/font_lookup.cpp
    shared/generic/frame_tick.cpp
    shared/generic/start_failure.cpp
    shared/generic/missing_data.cpp
    shared/generic/game_files.cpp
    shared/generic/window_slot.cpp)
include(CheckSymbolExists)
check_symbol_exists(__GLIBC__ "stdlib.h" PELMARK_HAVE_GLIBC)
if(PELMARK_HAVE_GLIBC)
  list(APPEND PELMARK_PORT_SOURCES shared/glibc/memory_tuning.cpp)
else()
  list(APPEND PELMARK_PORT_SOURCES shared/generic/memory_tuning.cpp)
endif()
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  list(APPEND PELMARK_PORT_SOURCES linux/settings_path.cpp)  # where XDG says
else()
  list(APPEND PELMARK_PORT_SOURCES shared/generic/settings_path.cpp)
endif()
set(PELMARK_PORT_LIBS PkgConfig::FONTCONFIG)

# The back end's part (calls SDL): SDL's renderer shows the frames; the pointer comes in desktop
# coordinates.
set(PELMARK_PORT_BACKEND_SOURCES
    shared/desktop/sdl/loop.cpp
    shared/desktop/sdl/pointer_origin.cpp
    shared/desktop/sdl/window_frames.cpp
    shared/generic/sdl/display_scale.cpp)

# Built into the jobs library: a worker thread, its priority lowered the Linux way.
set(PELMARK_PORT_JOBS_SOURCES
    shared/threads/background_worker.cpp
    linux/background_priority.cpp)

# Built into the movie library: a thread of the movie's own decodes its next picture.
set(PELMARK_PORT_MOVIE_SOURCES
    shared/threads/frame_worker.cpp)

include(${CMAKE_CURRENT_LIST_DIR}/full_paths.cmake)
