/* Mixes struct, union, enum and class declarations with a variable and a function. */
struct point { int x, y; };
typedef struct point point_t;
enum color { RED, GREEN };
union value { int i; float f; };
  struct indented;
class Widget;
int structure_count;
void breakable(void) { break; }
