set(PELMARK_PORT_SOURCES
    linux/pacing.cpp)
