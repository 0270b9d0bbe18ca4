// MulDiv: the scaling that font heights and dialog units are computed with.
#include <windows.h>

#include <climits>

int MulDiv(int a, int b, int c) {
    if (c == 0) return -1;
    long long product = static_cast<long long>(a) * b;
    long long half = (c < 0 ? -static_cast<long long>(c) : c) / 2;
    bool negative = (product < 0) != (c < 0);
    long long magnitude = (product < 0 ? -product : product) + half;
    long long result = magnitude / (c < 0 ? -static_cast<long long>(c) : c);
    if (negative) result = -result;
    if (result > INT_MAX || result < INT_MIN) return -1;
    return static_cast<int>(result);
}
