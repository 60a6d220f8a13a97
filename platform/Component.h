#pragma once
// The least of a component model that the tone generator relies on: an owner that destroys what
// it owns, a loading state while a stored layout is applied, byte streams, and a filer through
// which a component declares its raw stored properties. There is no visual designer, so there is
// no design state.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace platform {

// A byte stream. Read and Write move up to count bytes and return how many they moved, 0 at the
// end of the stream; ReadBuffer and WriteBuffer move all of them, calling Read or Write again
// after a partial move, or raise EReadError / EWriteError. Bytes moved before the error stay
// moved: a failed ReadBuffer has consumed what the stream still held.
class TStream {
  public:
    virtual ~TStream() = default;
    virtual std::size_t Read(void* buffer, std::size_t count) = 0;
    virtual std::size_t Write(const void* buffer, std::size_t count) = 0;
    void ReadBuffer(void* buffer, std::size_t count);
    void WriteBuffer(const void* buffer, std::size_t count);
};

// A stream over a growable block in memory, positioned at its start. Writing past the end grows
// the block (a gap left by a Seek beyond the end is filled with zeros); reading past the end
// moves nothing.
class TMemoryStream final : public TStream {
  public:
    TMemoryStream() = default;
    explicit TMemoryStream(std::vector<std::uint8_t> bytes);
    std::size_t Read(void* buffer, std::size_t count) override;
    std::size_t Write(const void* buffer, std::size_t count) override;
    const std::vector<std::uint8_t>& Bytes() const { return FBytes; }
    std::size_t Position() const { return FPosition; }
    void Seek(std::size_t position) { FPosition = position; }

  private:
    std::vector<std::uint8_t> FBytes;
    std::size_t FPosition = 0;
};

using TStreamProc = std::function<void(TStream&)>;

// What DefineProperties talks to: a raw stored property is declared with its reader, its writer
// and whether it has data to store.
class TFiler {
  public:
    virtual ~TFiler() = default;
    virtual void DefineBinaryProperty(const std::string& name, const TStreamProc& readData,
                                      const TStreamProc& writeData, bool hasData) = 0;
};

// The base of every component. A component created with an owner is destroyed by it with
// delete, so an owned component must be allocated with new (owned components are destroyed in
// the reverse order of their creation); destroying a component first removes it from its owner.
class TComponent {
  public:
    explicit TComponent(TComponent* owner);
    virtual ~TComponent();
    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* Owner() const { return FOwner; }
    // The components this one owns, in the order of their creation.
    std::size_t ComponentCount() const { return FComponents.size(); }
    TComponent* Components(std::size_t index) const { return FComponents.at(index); }

    // The loading state: true between BeginLoading and EndLoading, while a stored layout is
    // being applied through the setters.
    bool IsLoading() const { return FLoading; }
    void BeginLoading() { FLoading = true; }
    void EndLoading() { FLoading = false; }

    // Declares the component's raw stored properties to filer. The base declares none.
    virtual void DefineProperties(TFiler& filer);

    // Restores the raw property name from data through the reader that DefineProperties
    // declares for it; raises EReadError when the component declares no such property (or no
    // reader for it). Names compare without regard to case, and the first declaration of a name
    // counts. Errors of the reader (a stream that ends early) go on to the caller.
    void ReadBinaryProperty(const std::string& name, TStream& data);
    // Stores the raw property name into out through its writer, when it has data; returns
    // whether it was written (false also for a name that is not declared, or has no writer).
    bool WriteBinaryProperty(const std::string& name, TStream& out);

  private:
    TComponent* FOwner;
    std::vector<TComponent*> FComponents;
    bool FLoading = false;
};

} // namespace platform
