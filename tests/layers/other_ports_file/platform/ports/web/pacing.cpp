// The browser's.
