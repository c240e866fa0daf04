int lf_one(void)
{
  return 1;
}

int lf_two(void) { return 2; }
int lf_last(void) { return 3; }