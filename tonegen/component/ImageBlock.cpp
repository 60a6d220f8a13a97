#include "ImageBlock.h"

#include <cstdint>
#include <new>

#include <sys/mman.h>

namespace tonegen {

namespace {

// Frees a block the way it was obtained: mapped (Mapped bytes), or from new[] (Mapped 0).
struct ImageBlockFree {
    std::size_t Mapped = 0;
    void operator()(std::uint8_t* Block) const noexcept {
        if (Mapped != 0) {
            ::munmap(Block, Mapped);
        } else {
            delete[] Block;
        }
    }
};

// The block under its deleter, or null when the pointer's own bookkeeping finds no memory (the
// block is freed then).
ImageBlock Own(std::uint8_t* Block, ImageBlockFree Free) {
    if (Block == nullptr) {
        return nullptr;
    }
    try {
        return ImageBlock(Block, Free);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

// Maps size bytes rounded up to whole huge pages at a huge-page boundary: a mapping one huge page
// larger always holds such a stretch, and the rest of it is given back.
ImageBlock MapHugeBlock(std::size_t Size) {
    const std::size_t Length = (Size + HugePageBytes - 1) / HugePageBytes * HugePageBytes;
    const std::size_t Reserved = Length + HugePageBytes;
    void* Area =
        ::mmap(nullptr, Reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (Area == MAP_FAILED) {
        return nullptr;
    }
    const auto Start = reinterpret_cast<std::uintptr_t>(Area);
    const std::uintptr_t Aligned = (Start + HugePageBytes - 1) / HugePageBytes * HugePageBytes;
    if (Aligned != Start) {
        ::munmap(Area, Aligned - Start);
    }
    const std::size_t After = Reserved - (Aligned - Start) - Length;
    if (After != 0) {
        ::munmap(reinterpret_cast<void*>(Aligned + Length), After);
    }
    auto* Block = reinterpret_cast<std::uint8_t*>(Aligned);
    // Advice only: refused or ignored (huge pages off), the block works all the same.
    ::madvise(Block, Length, MADV_HUGEPAGE);
    return Own(Block, ImageBlockFree{Length});
}

} // namespace

ImageBlock AllocateImageBlock(std::size_t Size) {
    if (Size >= HugePageBytes) {
        return MapHugeBlock(Size);
    }
    return Own(new (std::nothrow) std::uint8_t[Size], ImageBlockFree{});
}

} // namespace tonegen
