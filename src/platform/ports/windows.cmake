# The Windows port (MinGW-w64, cmake/windows.cmake): every file it builds, named one by one (see
# linux.cmake for how these lists are used and checked). Besides its own folder: ports/shared/
# desktop/, threads/, shipped_fonts/ (the font files shipped beside the game, as in the browser) and
# generic/.

# The SDL-free part: the data beside the executable, the start-up error box, Windows' own calls for
# the disk and the local time.
set(PELMARK_PORT_SOURCES
    windows/data_layout.cpp
    windows/error_box.cpp
    windows/file_sync.cpp
    windows/local_time.cpp
    windows/window_slot.cpp
    shared/desktop/double_text.cpp
    shared/desktop/sound_system.cpp
    shared/shipped_fonts/font_lookup.cpp
    shared/generic/frame_tick.cpp
    shared/generic/memory_tuning.cpp
    shared/generic/settings_path.cpp
    shared/generic/game_files.cpp)
set(PELMARK_PORT_LIBS "")

# The back end's part: the desktop's, and the display's scale for a DPI-aware program.
set(PELMARK_PORT_BACKEND_SOURCES
    shared/desktop/sdl/loop.cpp
    shared/desktop/sdl/pointer_origin.cpp
    shared/desktop/sdl/window_frames.cpp
    windows/sdl/display_scale.cpp)

set(PELMARK_PORT_JOBS_SOURCES
    shared/threads/background_worker.cpp
    windows/background_priority.cpp)

set(PELMARK_PORT_MOVIE_SOURCES
    shared/threads/frame_worker.cpp)

include(${CMAKE_CURRENT_LIST_DIR}/full_paths.cmake)
