#pragma once
// The memory of a WAV image. Large blocks come from anonymous memory aligned to 2 MiB and
// advised to the kernel as huge pages, so that a fresh image of several megabytes takes a few
// page faults instead of thousands; small ones come from the heap. Where the kernel has huge
// pages turned off, the same memory is backed by ordinary pages: only the speed differs.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace tonegen {

// Owned by one image at a time; the shared pointer only carries the deleter that fits the block.
using ImageBlock = std::shared_ptr<std::uint8_t[]>;

// Blocks of at least this many bytes are mapped, smaller ones allocated.
inline constexpr std::size_t HugePageBytes = std::size_t{2} << 20;

// A block of Size bytes (contents unspecified), or null when there is no memory for it.
ImageBlock AllocateImageBlock(std::size_t Size);

} // namespace tonegen
