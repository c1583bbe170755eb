set(PELMARK_PORT_SOURCES
    web/pacing.cpp
    linux/pacing.cpp)
