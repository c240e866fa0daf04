/* Returns the constant 1, with the whole definition on one line. */
int in_lib(void) { return 1; }
