// SDL-free.
