// Function templates, specialisations and a class template.
#include <cstddef>

template <typename T>
T clamp(T value, T low, T high)
{
    // The lower bound is tested first: clamp(5, 0, 3) passes it and returns 3, while a value below
    // low gets low even if low exceeds high.
    return value < low ? low : value > high ? high : value;
}

template <>
int clamp<int>(int value, int low, int high)
{
    return value < low ? low : value > high ? high : value;
}

template <class T, std::size_t N>
class Buffer {
public:
    std::size_t size() const { return N; }
    // i isn't checked and must be below N.
    T& at(std::size_t i) { return data_[i]; }

private:
    T data_[N];
};

template <class T, std::size_t N>
void fill(Buffer<T, N>& b, const T& v)
{
    for (std::size_t i = 0; i < N; i++) b.at(i) = v;
}

auto twice(int x) -> int
{
    return 2 * x;
}
