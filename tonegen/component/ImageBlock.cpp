#include "ImageBlock.h"

#include <cstdint>
#include <new>

#include <sys/mman.h>

namespace tonegen {

namespace {

// Frees a block the way it was obtained: mapped (Mapped bytes), or from new[] (Mapped 0).
struct ImageBlockFree {
    std::size_t Mapped = 0;
    void operator()(std::uint8_t* block) const noexcept {
        if (Mapped != 0) {
            ::munmap(block, Mapped);
        } else {
            delete[] block;
        }
    }
};

// The block under its deleter, or null when the pointer's own bookkeeping finds no memory (the
// block is freed then).
ImageBlock Own(std::uint8_t* block, ImageBlockFree free) {
    if (block == nullptr) {
        return nullptr;
    }
    try {
        return ImageBlock(block, free);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// Maps size bytes rounded up to whole huge pages at a huge-page boundary: a mapping one huge page
// larger always holds such a stretch, and the rest of it is given back.
ImageBlock MapHugeBlock(std::size_t size) {
    const std::size_t length = (size + HugePageBytes - 1) / HugePageBytes * HugePageBytes;
    const std::size_t reserved = length + HugePageBytes;
    void* area =
        ::mmap(nullptr, reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (area == MAP_FAILED) {
        return nullptr;
    }
    const auto start = reinterpret_cast<std::uintptr_t>(area);
    const std::uintptr_t aligned = (start + HugePageBytes - 1) / HugePageBytes * HugePageBytes;
    if (aligned != start) {
        ::munmap(area, aligned - start);
    }
    const std::size_t after = reserved - (aligned - start) - length;
    if (after != 0) {
        ::munmap(reinterpret_cast<void*>(aligned + length), after);
    }
    auto* block = reinterpret_cast<std::uint8_t*>(aligned);
    // Advice only: refused or ignored (huge pages off), the block works all the same.
    ::madvise(block, length, MADV_HUGEPAGE);
    return Own(block, ImageBlockFree{length});
}

} // namespace

ImageBlock AllocateImageBlock(std::size_t size) {
    if (size >= HugePageBytes) {
        return MapHugeBlock(size);
    }
    return Own(new (std::nothrow) std::uint8_t[size], ImageBlockFree{});
}

} // namespace tonegen
