// The memory of large images: mapped at a huge-page boundary and faulted in when it is mapped,
// so that no page fault (and no kernel clearing a huge page) interrupts the build that writes it.

#include <cstdint>
#include <vector>

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include "ImageBlock.h"

namespace {

// Whether this kernel takes MADV_POPULATE_WRITE (5.14 on); older ones fault pages in at first
// write, which only costs speed.
bool KernelPopulates() {
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    void* probe = ::mmap(nullptr, page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (probe == MAP_FAILED) {
        return false;
    }
    const bool populates = ::madvise(probe, page, MADV_POPULATE_WRITE) == 0;
    ::munmap(probe, page);
    return populates;
}

std::size_t ResidentPages(const std::uint8_t* block, std::size_t size) {
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> resident((size + page - 1) / page);
    if (::mincore(const_cast<std::uint8_t*>(block), size, resident.data()) != 0) {
        return 0;
    }
    std::size_t count = 0;
    for (const unsigned char flags : resident) {
        count += flags & 1;
    }
    return count;
}

TEST(ImageBlock, ALargeBlockIsAlignedToAHugePageAndInMemoryBeforeItIsWritten) {
    // The largest image: 32767 ms of 16-bit stereo at 96000 Hz, with its header.
    const std::size_t size = 12582604;
    const tonegen::ImageBlock block = tonegen::AllocateImageBlock(size);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block.get()) % tonegen::HugePageBytes, 0u);
    if (!KernelPopulates()) {
        GTEST_SKIP() << "this kernel faults pages in at first write";
    }
    const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    EXPECT_EQ(ResidentPages(block.get(), size), (size + page - 1) / page);
}

} // namespace
