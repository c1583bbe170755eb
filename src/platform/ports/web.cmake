# The browser port (Emscripten, cmake/web.cmake): every file it builds, named one by one (see
# linux.cmake for how these lists are used and checked). Besides its own folder: ports/shared/
# posix/ (but not its file_sync.cpp: the page's files live in memory and its settings in IndexedDB,
# which web/file_sync.cpp keeps), shipped_fonts/ (the fonts the page ships; no fontconfig) and
# generic/. No threads.

# The SDL-free part: frame pacing through the browser, audio start, and what the page's own controls
# call (volume, picture, replay).
set(PELMARK_PORT_SOURCES
    web/audio_running.cpp
    web/double_text.cpp
    web/file_sync.cpp
    web/game_files.cpp
    web/pacing.cpp
    web/page_picture.cpp
    web/page_replay.cpp
    web/page_volume.cpp
    web/present.cpp
    web/sound_system.cpp
    shared/posix/data_layout.cpp
    shared/posix/local_time.cpp
    shared/shipped_fonts/font_lookup.cpp
    shared/generic/memory_tuning.cpp
    shared/generic/settings_path.cpp
    shared/generic/start_failure.cpp
    shared/generic/missing_data.cpp
    shared/generic/window_slot.cpp)
set(PELMARK_PORT_LIBS "")

# The back end in a page: the page shows the frames, the browser has the loop's sleeps, and the
# pointer comes relative to the canvas.
set(PELMARK_PORT_BACKEND_SOURCES
    web/sdl/loop.cpp
    web/sdl/pointer_origin.cpp
    web/sdl/window_frames.cpp
    shared/generic/sdl/display_scale.cpp)

# Without threads the jobs wait for the game thread's idle time, and movies decode there too.
set(PELMARK_PORT_JOBS_SOURCES
    web/background_worker.cpp)
set(PELMARK_PORT_MOVIE_SOURCES
    web/frame_worker.cpp)

include(${CMAKE_CURRENT_LIST_DIR}/full_paths.cmake)
