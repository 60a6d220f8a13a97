#pragma once
// A growable run of bytes that knows byte order: the one way the project lays out the fields of
// the binary formats it writes (RIFF/WAVE little-endian, MIDI big-endian).

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace platform {

class ByteWriter {
  public:
    // The characters of tag as they stand ("RIFF", "MThd"), without a terminator.
    void Tag(std::string_view tag) { FBytes.insert(FBytes.end(), tag.begin(), tag.end()); }
    void U8(std::uint8_t value) { FBytes.push_back(value); }
    void U16LE(std::uint16_t value) { PutLE(value, 2); }
    void U32LE(std::uint32_t value) { PutLE(value, 4); }
    void U16BE(std::uint16_t value) { PutBE(value, 2); }
    void U32BE(std::uint32_t value) { PutBE(value, 4); }
    void Bytes(const std::uint8_t* data, std::size_t size) {
        FBytes.insert(FBytes.end(), data, data + size);
    }

    std::size_t Size() const { return FBytes.size(); }
    const std::vector<std::uint8_t>& View() const { return FBytes; }
    std::vector<std::uint8_t> Take() { return std::move(FBytes); }

  private:
    void PutLE(std::uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            FBytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
        }
    }
    void PutBE(std::uint32_t value, int bytes) {
        for (int i = bytes - 1; i >= 0; --i) {
            FBytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
        }
    }

    std::vector<std::uint8_t> FBytes;
};

} // namespace platform
