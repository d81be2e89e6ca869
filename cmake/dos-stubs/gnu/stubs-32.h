/* Empty: the 16-bit build is freestanding and needs no C library stubs. */
