# The end of every port's list: its names, relative to ports/, made full paths.
foreach(part PELMARK_PORT_SOURCES PELMARK_PORT_BACKEND_SOURCES PELMARK_PORT_JOBS_SOURCES PELMARK_PORT_MOVIE_SOURCES)
  list(TRANSFORM ${part} PREPEND "${CMAKE_CURRENT_LIST_DIR}/")
endforeach()
