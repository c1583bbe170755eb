// The back end's, outside an sdl/ folder.
