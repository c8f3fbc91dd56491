// The start-up baseline of fast_forward_bench: a C++ program that prints a line.
#include <cstdio>

int main() {
    std::puts("a line");
    return 0;
}
