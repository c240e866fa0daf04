/* Returns the constant 9 and uses no arguments or state. */
int never(void) { return 9; }
