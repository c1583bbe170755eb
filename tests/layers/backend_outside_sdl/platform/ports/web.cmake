set(PELMARK_PORT_SOURCES
    web/present.cpp)
set(PELMARK_PORT_BACKEND_SOURCES
    web/loop.cpp)
