// An allocation that fails on demand: loaded with LD_PRELOAD into a program under test, its
// operator new throws std::bad_alloc from the Nth allocation on, N from FONTTAB_FAIL_NEW_AT
// (0 for the first), as when memory runs out there.
#include <cstdlib>
#include <new>

namespace {

long countdown() {
    const char* at = std::getenv("FONTTAB_FAIL_NEW_AT");
    return at != nullptr ? std::atol(at) : -1;
}

void* allocate(std::size_t size) {
    static long left = countdown();
    if (left == 0)
        throw std::bad_alloc();
    if (left > 0)
        --left;
    void* p = std::malloc(size != 0 ? size : 1);
    if (p == nullptr)
        throw std::bad_alloc();
    return p;
}

} // namespace

void* operator new(std::size_t size) {
    return allocate(size);
}

void* operator new[](std::size_t size) {
    return allocate(size);
}

void operator delete(void* p) noexcept {
    std::free(p);
}

void operator delete[](void* p) noexcept {
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
