#include <cstdio>
int main() { std::puts("wren-slate: not yet"); return 0; }
