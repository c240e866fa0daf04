/* Returns the constant 4 and uses no arguments or state. */
int outside(void) { return 4; }
