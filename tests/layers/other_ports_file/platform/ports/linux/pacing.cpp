// Linux's own, taken by the web port too.
