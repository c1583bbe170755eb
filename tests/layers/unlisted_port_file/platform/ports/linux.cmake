set(PELMARK_PORT_SOURCES
    linux/settings_path.cpp)
