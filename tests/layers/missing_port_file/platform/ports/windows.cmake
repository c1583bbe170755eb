set(PELMARK_PORT_SOURCES
    windows/error_box.cpp
    shared/generic/frame_tick.cpp)
