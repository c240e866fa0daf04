/*
 * Declares a point type, two prototypes and two inline functions with their bodies.
 */
#ifndef UTIL_H
#define UTIL_H
static inline int square(int v) { return v * v; }
extern int cube(int v);
typedef struct Point { int x, y; } Point;
struct Point make_point(int x, int y);
static inline struct Point origin(void) {
  struct Point p = {0, 0};
  return p;
}
#endif
