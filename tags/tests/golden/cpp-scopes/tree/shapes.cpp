// Scopes: namespaces and classes are written after the line, qualified names are not.
#include <vector>

namespace geo {

class Shape {
 public:
  Shape() : id_(0) {}
  virtual ~Shape() {}
  virtual double area() const = 0;
  int id() const { return id_; }
  bool operator==(const Shape& other) const { return id_ == other.id_; }
  // Ends in a semicolon without a body, unlike operator== above it.
  Shape& operator=(const Shape&) = default;
 private:
  int id_;
};

// Has no braces, so no scope opens for what follows.
class Forward;

struct Point {
  double x, y;
  double length() const noexcept { return x + y; }
};

template <class T>
class Box {
 public:
  T get() const { return value_; }
  void set(T v) throw() { value_ = v; }
 private:
  T value_;
};

double free_function(int a)
{
  std::vector<int> v(a);
  for (int i = 0; i < a; ++i) {
    v[i] = i;
  }
  return v.size();
}

}  // namespace geo

// The qualified name carries the scope itself, and the initialiser list stands between it and the
// brace.
geo::Shape::Shape(int id)
    : id_(id)
{
}

auto trailing(int x) -> int {
  return x * 2;
}

// With no brace after the return type this stays a declaration.
auto declared(int x) -> int;

enum class Color { Red, Green };

DECLARE_THING(Widget) struct Widget {
  int w;
};

int after_all() { return 0; }
