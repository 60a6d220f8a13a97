/*
 * Pins down how streams move bytes and how components own each other and expose named binary
 * properties. The stream tests use a memory stream for exact contents and positions, and a
 * trickling stream to force the whole-buffer calls to repeat partial moves. The ownership tests
 * read a shared log that each component writes to as it dies. The property tests declare readers
 * and writers through a filer, then reach them by name with memory streams as source and target,
 * so a short read surfaces as the same stream error in both groups.
 */
#include "Component.h"
#include "Exceptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

using platform::EReadError;
using platform::EWriteError;
using platform::TComponent;
using platform::TFiler;
using platform::TMemoryStream;
using platform::TStream;

namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(MemoryStream, ReadsWhatItHoldsAndNoMore) {
    TMemoryStream stream(Bytes{1, 2, 3, 4, 5});
    std::array<std::uint8_t, 8> buffer{};
    EXPECT_EQ(stream.Read(buffer.data(), 2), 2u);
    EXPECT_EQ(stream.Position(), 2u);
    // Three of the five bytes are left, so a request for eight returns 3 and puts 3, 4, 5 at the
    // front of the buffer.
    EXPECT_EQ(stream.Read(buffer.data(), 8), 3u);
    EXPECT_EQ(buffer[0], 3);
    EXPECT_EQ(buffer[2], 5);
    EXPECT_EQ(stream.Read(buffer.data(), 8), 0u);
    // Seeking past the end is allowed; the next read reports zero bytes instead of raising an
    // error.
    stream.Seek(100);
    EXPECT_EQ(stream.Read(buffer.data(), 8), 0u);
}

TEST(MemoryStream, WritesOverwriteGrowAndFillAGapWithZeros) {
    TMemoryStream stream(Bytes{9, 9, 9});
    const std::uint8_t data[] = {1, 2};
    stream.Seek(2);
    // Position 2 is the last of three bytes: the first byte written replaces it and the second
    // makes the stream grow to four.
    EXPECT_EQ(stream.Write(data, 2), 2u);
    EXPECT_EQ(stream.Bytes(), (Bytes{9, 9, 1, 2}));
    // Two past the end of the four bytes: after the write, positions 4 and 5 hold zeros and the
    // new byte sits at 6.
    stream.Seek(6);
    stream.WriteBuffer(data, 1);
    EXPECT_EQ(stream.Bytes(), (Bytes{9, 9, 1, 2, 0, 0, 1}));
    EXPECT_EQ(stream.Position(), 7u);
    EXPECT_EQ(stream.Write(data, 0), 0u);
}

TEST(Stream, ReadBufferFailsWhenTheStreamEndsEarlyAndKeepsWhatItRead) {
    TMemoryStream stream(Bytes{1, 2, 3, 4, 5, 6});
    std::array<std::uint8_t, 4> first{};
    stream.ReadBuffer(first.data(), first.size());
    EXPECT_EQ(first, (std::array<std::uint8_t, 4>{1, 2, 3, 4}));
    std::array<std::uint8_t, 4> rest{};
    try {
        // Only two bytes remain for a request of four. They are delivered before the error is
        // raised, so a caller that catches it finds the buffer partly filled and cannot simply
        // retry from the old position.
        stream.ReadBuffer(rest.data(), rest.size());
        FAIL() << "no read error";
    } catch (const EReadError& error) {
        EXPECT_STREQ(error.what(), "Stream read error");
    }
    EXPECT_EQ(rest[0], 5);
    EXPECT_EQ(rest[1], 6);
    EXPECT_EQ(stream.Position(), 6u) << "the bytes read before the error stay consumed";
    // A request for nothing succeeds even at the end of the stream, where any longer one would
    // fail.
    stream.ReadBuffer(rest.data(), 0);
}

// A stream that moves at most a few bytes per call and holds a limited number in all, like a
// pipe or a nearly full device.
class TTrickleStream final : public TStream {
  public:
    TTrickleStream(Bytes source, std::size_t room) : FSource(std::move(source)), FRoom(room) {}
    std::size_t Read(void* buffer, std::size_t count) override {
        // FRead grows only by what was moved, so it never passes the source size and the unsigned
        // subtraction cannot wrap. At the end of the source the result is 0.
        const std::size_t moved = std::min({count, std::size_t{3}, FSource.size() - FRead});
        std::copy_n(FSource.begin() + static_cast<std::ptrdiff_t>(FRead), moved,
                    static_cast<std::uint8_t*>(buffer));
        FRead += moved;
        return moved;
    }
    std::size_t Write(const void* buffer, std::size_t count) override {
        // Once FRoom bytes are stored this moves 0, which tells WriteBuffer that no progress is
        // possible; FWritten never exceeds FRoom, so the subtraction cannot wrap.
        const std::size_t moved = std::min({count, std::size_t{3}, FRoom - FWritten.size()});
        const auto* bytes = static_cast<const std::uint8_t*>(buffer);
        FWritten.insert(FWritten.end(), bytes, bytes + moved);
        return moved;
    }
    const Bytes& Written() const { return FWritten; }

  private:
    // Bytes still to be handed out start at index FRead.
    Bytes FSource;
    std::size_t FRead = 0;
    std::size_t FRoom;
    Bytes FWritten;
};

// Eight bytes need three calls each way, moving 3, 3 and 2. A whole-buffer call that took the
// first short count for failure, or failed to advance its pointer, would break here.
TEST(Stream, WholeBufferOperationsCarryOnAfterPartialMoves) {
    TTrickleStream stream(Bytes{1, 2, 3, 4, 5, 6, 7, 8}, 8);
    std::array<std::uint8_t, 8> buffer{};
    stream.ReadBuffer(buffer.data(), 8);
    EXPECT_EQ(buffer, (std::array<std::uint8_t, 8>{1, 2, 3, 4, 5, 6, 7, 8}));
    stream.WriteBuffer(buffer.data(), 8);
    EXPECT_EQ(stream.Written(), Bytes(buffer.begin(), buffer.end()));
}

TEST(Stream, WriteBufferFailsWhenTheStreamTakesTooLittle) {
    TTrickleStream stream(Bytes{}, 5);
    const std::uint8_t data[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    try {
        // The stream takes 3 bytes, then 2, then none, and only then does the write fail. The five
        // already taken stay written; nothing is rolled back.
        stream.WriteBuffer(data, 8);
        FAIL() << "no write error";
    } catch (const EWriteError& error) {
        EXPECT_STREQ(error.what(), "Stream write error");
    }
    EXPECT_EQ(stream.Written(), (Bytes{1, 2, 3, 4, 5}));
}

// Records its destruction, so that the tests can see who destroyed whom and when.
class TLoggedComponent : public TComponent {
  public:
    TLoggedComponent(TComponent* owner, std::string name, std::vector<std::string>& log)
        : TComponent(owner), FName(std::move(name)), FLog(log) {}
    // Runs before the base destructor, which destroys the owned components, so an owner's name is
    // logged ahead of the names of what it owns.
    ~TLoggedComponent() override { FLog.push_back(FName); }

  private:
    std::string FName;
    // A reference, so the log must outlive the component; the tests declare it outside the block
    // that holds the owner.
    std::vector<std::string>& FLog;
};

TEST(Component, OwnerDestroysWhatItOwnsInReverseOrderOfCreation) {
    std::vector<std::string> log;
    {
        TLoggedComponent owner(nullptr, "owner", log);
        auto* first = new TLoggedComponent(&owner, "first", log);
        // Owned by first and not by owner, so it is missing from the owner's count of 3 and dies
        // together with first.
        new TLoggedComponent(first, "first.child", log);
        auto* second = new TLoggedComponent(&owner, "second", log);
        new TLoggedComponent(&owner, "third", log);
        EXPECT_EQ(owner.Owner(), nullptr);
        EXPECT_EQ(second->Owner(), &owner);
        ASSERT_EQ(owner.ComponentCount(), 3u);
        EXPECT_EQ(owner.Components(0), first);
        EXPECT_EQ(owner.Components(1), second);
        EXPECT_TRUE(log.empty());
    }
    // The owner logs itself, then its components go from last created to first, and first.child
    // follows its own owner.
    EXPECT_EQ(log, (std::vector<std::string>{"owner", "third", "second", "first", "first.child"}));
}

TEST(Component, DestroyedComponentLeavesItsOwner) {
    std::vector<std::string> log;
    {
        TLoggedComponent owner(nullptr, "owner", log);
        auto* first = new TLoggedComponent(&owner, "first", log);
        auto* second = new TLoggedComponent(&owner, "second", log);
        new TLoggedComponent(&owner, "third", log);
        // Deleting an owned component directly must also take it off the owner's list; otherwise
        // the owner would destroy it a second time at the end of the block. The later components
        // move up, so the count drops from 3 to 2.
        delete second;
        ASSERT_EQ(owner.ComponentCount(), 2u);
        EXPECT_EQ(owner.Components(0), first);
        delete first;
        EXPECT_EQ(owner.ComponentCount(), 1u);
    }
    // Each name appears once: the two deleted by hand come first, and the owner then destroys only
    // third.
    EXPECT_EQ(log, (std::vector<std::string>{"second", "first", "owner", "third"}));
}

TEST(Component, LoadingStateLastsFromBeginToEnd) {
    TComponent component(nullptr);
    EXPECT_FALSE(component.IsLoading());
    component.BeginLoading();
    EXPECT_TRUE(component.IsLoading());
    component.EndLoading();
    EXPECT_FALSE(component.IsLoading());
}

// Records what DefineProperties declares.
class TRecordingFiler final : public TFiler {
  public:
    // Keeps the name alone and calls neither procedure, so declaring properties moves no data.
    void DefineBinaryProperty(const std::string& name, const platform::TStreamProc&,
                              const platform::TStreamProc&, bool) override {
        Names.push_back(name);
    }
    std::vector<std::string> Names;
};

TEST(Component, BaseDeclaresNoRawProperty) {
    TComponent component(nullptr);
    TRecordingFiler filer;
    component.DefineProperties(filer);
    EXPECT_TRUE(filer.Names.empty());

    TMemoryStream data(Bytes{1, 2, 3, 4});
    try {
        // Reading and writing treat an undeclared name differently: the read raises an error that
        // names the property and consumes nothing, while the write returns false and leaves the
        // output empty.
        component.ReadBinaryProperty("AMArrayData", data);
        FAIL() << "no read error";
    } catch (const EReadError& error) {
        EXPECT_NE(std::string(error.what()).find("AMArrayData"), std::string::npos) << error.what();
    }
    EXPECT_EQ(data.Position(), 0u);
    TMemoryStream out;
    EXPECT_FALSE(component.WriteBinaryProperty("AMArrayData", out));
    EXPECT_TRUE(out.Bytes().empty());
}

// Declares "Block", a 4-byte word that is always stored, "Spare", which has nothing to store,
// "ReadOnly" with no writer and "WriteOnly" with no reader.
class TBlockComponent final : public TComponent {
  public:
    using TComponent::TComponent;
    // Moved as raw memory, so its byte order in a stream is that of the machine; the bytes 78 56
    // 34 12 give 0x12345678 on a little-endian one.
    std::uint32_t Block = 0;
    int SpareCalls = 0;

    void DefineProperties(TFiler& filer) override {
        TComponent::DefineProperties(filer);
        // The procedures capture this, so they may be called only while the component lives.
        filer.DefineBinaryProperty(
            "Block", [this](TStream& in) { in.ReadBuffer(&Block, sizeof Block); },
            [this](TStream& out) { out.WriteBuffer(&Block, sizeof Block); }, true);
        // Reader and writer raise the same counter, so a writer called in spite of the false flag
        // would show up in the count.
        filer.DefineBinaryProperty(
            "Spare", [this](TStream&) { ++SpareCalls; }, [this](TStream&) { ++SpareCalls; }, false);
        filer.DefineBinaryProperty(
            "ReadOnly", [](TStream&) {}, nullptr, true);
        filer.DefineBinaryProperty(
            "WriteOnly", nullptr, [](TStream&) {}, true);
        // Differs from "Block" only in case. Its reader would leave 0xDEAD behind, which reveals a
        // lookup that takes the last match or runs both.
        filer.DefineBinaryProperty(
            "block", [this](TStream&) { Block = 0xDEAD; }, [](TStream&) {}, true);
    }
};

TEST(Component, RawPropertiesGoThroughTheDeclaredReaderAndWriter) {
    TBlockComponent component(nullptr);
    // The fifth byte lies beyond the property; the position of 4 afterwards shows that the reader
    // took just its own four.
    TMemoryStream data(Bytes{0x78, 0x56, 0x34, 0x12, 0xFF});
    component.ReadBinaryProperty("Block", data);
    EXPECT_EQ(component.Block, 0x12345678u) << "the first declaration of a name counts";
    EXPECT_EQ(data.Position(), 4u);

    TMemoryStream out;
    // Names match without regard to case, for writing here and for reading "spare" below.
    EXPECT_TRUE(component.WriteBinaryProperty("BLOCK", out));
    EXPECT_EQ(out.Bytes(), (Bytes{0x78, 0x56, 0x34, 0x12}));

    component.ReadBinaryProperty("spare", data);
    EXPECT_EQ(component.SpareCalls, 1) << "a property without data is still read";
    // False covers three cases: a property flagged as having no data, one with a null writer, and
    // a name never declared. None of them adds to the four bytes already in the output.
    EXPECT_FALSE(component.WriteBinaryProperty("Spare", out));
    EXPECT_FALSE(component.WriteBinaryProperty("ReadOnly", out));
    EXPECT_FALSE(component.WriteBinaryProperty("Missing", out));
    EXPECT_EQ(component.SpareCalls, 1);
    EXPECT_EQ(out.Bytes().size(), 4u);

    // A null reader fails just like an unknown name, and "Bloc" shows that a prefix of a declared
    // name is no match.
    for (const std::string name : {"WriteOnly", "Missing", "Bloc", ""}) {
        EXPECT_THROW(component.ReadBinaryProperty(name, data), EReadError) << name;
    }
}

TEST(Component, ReaderErrorsReachTheCaller) {
    TBlockComponent component(nullptr);
    TMemoryStream data(Bytes{0xAA, 0xBB});
    try {
        // Block needs four bytes and gets two. The error from ReadBuffer passes through with its
        // own text, not replaced by one naming the property, and the two bytes stay consumed.
        component.ReadBinaryProperty("Block", data);
        FAIL() << "no read error";
    } catch (const EReadError& error) {
        EXPECT_STREQ(error.what(), "Stream read error");
    }
    EXPECT_EQ(data.Position(), 2u);
}

} // namespace
