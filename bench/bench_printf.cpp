// A plain printf, linked statically as the program is: how long the bench
// takes to start a program and see its first byte, which is no part of any
// program's own start.
#include <cstdio>

int main() { std::printf("x"); }
