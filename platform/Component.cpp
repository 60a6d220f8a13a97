/*
 * Moves bytes through streams, ties the lifetime of components to their owner, and stores or
 * restores raw properties by name. A property access runs the virtual DefineProperties with a
 * finder that captures the matching declaration, then hands the stream to the captured reader or
 * writer. Owner and owned components point at each other, so construction and destruction must
 * keep both sides in step.
 */
#include "Component.h"

#include "AsciiCase.h"

#include "Exceptions.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace platform {

void TStream::ReadBuffer(void* buffer, std::size_t count) {
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const std::size_t moved = Read(bytes + done, count - done);
        // Zero moved means no progress, so going on would loop forever. A count of zero never gets
        // here.
        if (moved == 0) {
            throw EReadError("Stream read error");
        }
        done += moved;
    }
}

void TStream::WriteBuffer(const void* buffer, std::size_t count) {
    const auto* bytes = static_cast<const std::uint8_t*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const std::size_t moved = Write(bytes + done, count - done);
        if (moved == 0) {
            throw EWriteError("Stream write error");
        }
        done += moved;
    }
}

TMemoryStream::TMemoryStream(std::vector<std::uint8_t> bytes) : FBytes(std::move(bytes)) {}

std::size_t TMemoryStream::Read(void* buffer, std::size_t count) {
    // A Seek may have gone beyond the end; without this check the unsigned subtraction below would
    // wrap.
    if (FPosition >= FBytes.size()) {
        return 0;
    }
    const std::size_t moved = std::min(count, FBytes.size() - FPosition);
    if (moved > 0) {
        std::memcpy(buffer, FBytes.data() + FPosition, moved);
    }
    FPosition += moved;
    return moved;
}

std::size_t TMemoryStream::Write(const void* buffer, std::size_t count) {
    // Comparing by subtraction keeps a far position from wrapping the sum. The 0 returned makes
    // WriteBuffer raise EWriteError.
    if (count == 0 || FPosition > FBytes.max_size() - count) {
        return 0;
    }
    // With 4 bytes held, writing 2 at position 6 grows the block to 8; an overwrite inside it
    // leaves the size alone.
    if (FPosition + count > FBytes.size()) {
        FBytes.resize(FPosition + count);
    }
    std::memcpy(FBytes.data() + FPosition, buffer, count);
    FPosition += count;
    return count;
}

namespace {

// Picks out the first declaration of one property from what DefineProperties declares.
class TPropertyFinder final : public TFiler {
  public:
    explicit TPropertyFinder(const std::string& name) : FName(name) {}

    void DefineBinaryProperty(const std::string& name, const TStreamProc& readData,
                              const TStreamProc& writeData, bool hasData) override {
        if (!FFound && SameAsciiName(name, FName)) {
            FFound = true;
            // Copies, because the declared functions may be temporaries that are gone once
            // DefineProperties returns.
            FReadData = readData;
            FWriteData = writeData;
            FHasData = hasData;
        }
    }

    bool Found() const { return FFound; }
    const TStreamProc& ReadData() const { return FReadData; }
    const TStreamProc& WriteData() const { return FWriteData; }
    bool HasData() const { return FHasData; }

  private:
    // A reference, so the name must outlive the finder.
    const std::string& FName;
    bool FFound = false;
    TStreamProc FReadData;
    TStreamProc FWriteData;
    bool FHasData = false;
};

} // namespace

TComponent::TComponent(TComponent* owner) : FOwner(owner) {
    if (FOwner != nullptr) {
        FOwner->FComponents.push_back(this);
    }
}

TComponent::~TComponent() {
    while (!FComponents.empty()) {
        TComponent* last = FComponents.back();
        FComponents.pop_back();
        // Already off the list and now without an owner, the child skips the sibling search in its
        // own destructor, where erasing a missing entry would be undefined behaviour.
        last->FOwner = nullptr;
        delete last;
    }
    if (FOwner != nullptr) {
        auto& siblings = FOwner->FComponents;
        // Keeps the owner from deleting this component a second time.
        siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    }
}

void TComponent::DefineProperties(TFiler&) {}

void TComponent::ReadBinaryProperty(const std::string& name, TStream& data) {
    TPropertyFinder finder(name);
    DefineProperties(finder);
    if (!finder.Found() || !finder.ReadData()) {
        throw EReadError("Property " + name + " does not exist");
    }
    finder.ReadData()(data);
}

bool TComponent::WriteBinaryProperty(const std::string& name, TStream& out) {
    TPropertyFinder finder(name);
    DefineProperties(finder);
    // The checks come before the writer runs, so on false no writer has touched out.
    if (!finder.Found() || !finder.HasData() || !finder.WriteData()) {
        return false;
    }
    finder.WriteData()(out);
    return true;
}

} // namespace platform
