"""Shapes with an area."""
import math


class Shape:
    def area(self):
        raise NotImplementedError


class Circle(Shape):
    def __init__(self, r):
        self.r = r

    def area(self):
        return math.pi * self.r ** 2


def total(shapes):
    return sum(s.area() for s in shapes)


if __name__ == "__main__":
    print(total([Circle(1), Circle(2)]))
