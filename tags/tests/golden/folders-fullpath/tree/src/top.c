/* Returns 0, with the opening brace on the name's line. */
int top(void) {
  return 0;
}
