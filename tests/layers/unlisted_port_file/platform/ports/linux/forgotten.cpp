// Listed by no port: no build would compile it.
