// Placeholder entry point until the run loop lands.
#include <cstdio>
int main() {
    std::puts("epoch-miner");
    return 0;
}
