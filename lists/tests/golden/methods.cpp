// Classes with inline methods, out-of-class definitions and namespaces.
#include <string>
#include <vector>

namespace geometry {

class Shape {
public:
    // Virtual so that deleting a Circle through a Shape pointer runs both destructors.
    virtual ~Shape() {}
    virtual double area() const = 0;
    std::string name() const { return name_; }
    void rename(const std::string& n) { name_ = n; }

protected:
    std::string name_;
};

class Circle : public Shape {
public:
    explicit Circle(double r) : radius_(r) {}
    double area() const override;

private:
    double radius_;
};

double Circle::area() const
{
    return 3.14159 * radius_ * radius_;
}

struct Point {
    int x, y;
    bool operator==(const Point& o) const { return x == o.x && y == o.y; }
};

}  // namespace geometry

static int count_shapes(const std::vector<geometry::Shape*>& shapes)
{
    int n = 0;
    for (auto* s : shapes) {
        if (s) n++;
    }
    return n;
}

int main(int argc, char** argv)
{
    geometry::Circle c(2.0);
    // The braces build a temporary vector holding one non-null pointer, so the count is 1 and the
    // result equals argc: 1 + 1 - 1 = 1 when argc is 1.
    return count_shapes({&c}) + argc - 1;
}
