#include "services/library1.h"

#include <chrono>
#include <random>

namespace sv {

namespace {

std::mt19937 &generator()
{
    static std::mt19937 g(5489u);
    return g;
}

} // namespace

void randomize()
{
    generator().seed(static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
}

void setrandomseed(uint32_t seed)
{
    generator().seed(seed);
}

int randomint(int n)
{
    if (n <= 0) return 0;
    return std::uniform_int_distribution<int>(0, n - 1)(generator());
}

int randombetween(int a, int b)
{
    return a + randomint(b - a);
}

} // namespace sv
