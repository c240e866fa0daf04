// Hands its argument back unchanged and uses no other state.
int deepest(int a)
{
  return a;
}
