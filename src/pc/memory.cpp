/*
 * Maps the PC's memory straight from the system; the deleter must unmap with the same memory_size
 * that was mapped.
 */
#include "pc/memory.h"

#include <sys/mman.h>

#include <new>

namespace vk::pc {

Memory::Memory() {
    void* p = ::mmap(nullptr, memory_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) throw std::bad_alloc();
    bytes_.reset(static_cast<std::uint8_t*>(p));
}

void Memory::Unmap::operator()(std::uint8_t* bytes) const { ::munmap(bytes, memory_size); }

}  // namespace vk::pc
