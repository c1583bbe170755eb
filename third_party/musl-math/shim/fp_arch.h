/* musl's per-architecture floating-point helpers: none, the generic C versions are used everywhere. */
