#include "TextEncoding.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>

#include <iconv.h>

namespace platform {

namespace {

constexpr std::string_view Utf8Mark = "\xEF\xBB\xBF";
constexpr std::string_view Utf16LeMark = "\xFF\xFE";
constexpr std::string_view Replacement = "\xEF\xBF\xBD"; // U+FFFD in UTF-8

// One iconv descriptor per thread and direction, opened on first use: a descriptor keeps state
// between calls, so threads cannot share one.
class TConverter {
  public:
    TConverter(const char* to, const char* from) : FHandle(iconv_open(to, from)) {}
    ~TConverter() {
        if (Usable()) {
            iconv_close(FHandle);
        }
    }
    TConverter(const TConverter&) = delete;
    TConverter& operator=(const TConverter&) = delete;

    // Converts in, appending to out. At a sequence that is no character it appends replacement
    // and goes on after unitSize bytes, or, with an empty replacement, stops and returns false.
    bool Convert(std::string_view in, std::string& out, std::string_view replacement,
                 std::size_t unitSize) {
        if (!Usable()) {
            return false;
        }
        iconv(FHandle, nullptr, nullptr, nullptr, nullptr);
        char* next = const_cast<char*>(in.data());
        std::size_t left = in.size();
        // Either direction, and a replacement for two bytes, takes at most twice the bytes it
        // converts: three bytes of UTF-8 for two of UTF-16, two of UTF-16 for one of UTF-8.
        std::size_t used = out.size();
        out.resize(used + 2 * left + 4);
        while (left > 0) {
            char* to = out.data() + used;
            std::size_t room = out.size() - used;
            const std::size_t done = iconv(FHandle, &next, &left, &to, &room);
            const int error = errno;
            used = out.size() - room;
            if (done != static_cast<std::size_t>(-1)) {
                break;
            }
            if (error == E2BIG) {
                out.resize(out.size() + 2 * left + 4);
                continue;
            }
            if (replacement.empty()) {
                out.resize(used);
                return false;
            }
            out.replace(used, replacement.size(), replacement);
            used += replacement.size();
            const std::size_t skip = left < unitSize ? left : unitSize;
            next += skip;
            left -= skip;
            iconv(FHandle, nullptr, nullptr, nullptr, nullptr);
        }
        out.resize(used);
        return true;
    }

  private:
    bool Usable() const { return FHandle != reinterpret_cast<iconv_t>(std::intptr_t{-1}); }

    iconv_t FHandle;
};

bool IsUnit(std::string_view body, std::size_t at, char c) {
    return body[at] == c && body[at + 1] == '\0';
}

} // namespace

TTextLayout DetectLayout(std::string_view bytes) {
    TTextLayout layout;
    if (bytes.starts_with(Utf16LeMark)) {
        layout.Encoding = TTextEncoding::Utf16Le;
        layout.Mark = bytes.substr(0, Utf16LeMark.size());
        bytes.remove_prefix(Utf16LeMark.size());
        const std::size_t even = bytes.size() & ~std::size_t{1};
        layout.Body = bytes.substr(0, even);
        layout.Tail = bytes.substr(even);
        return layout;
    }
    if (bytes.starts_with(Utf8Mark)) {
        layout.Mark = bytes.substr(0, Utf8Mark.size());
        bytes.remove_prefix(Utf8Mark.size());
    }
    layout.Body = bytes;
    return layout;
}

std::vector<TRawLine> SplitLines(std::string_view body, TTextEncoding encoding) {
    const std::size_t unit = encoding == TTextEncoding::Utf16Le ? 2 : 1;
    const auto is = [&](std::size_t at, char c) {
        return unit == 1 ? body[at] == c : IsUnit(body, at, c);
    };
    // The first CR or LF at or after at, or the end of the body. In 8-bit text the next CR and
    // the next LF are each found by a fast search and kept until passed.
    std::size_t nextCr = unit == 1 ? body.find('\r') : 0;
    std::size_t nextLf = unit == 1 ? body.find('\n') : 0;
    const auto nextBreak = [&](std::size_t at) {
        if (unit == 1) {
            nextCr = nextCr < at ? body.find('\r', at) : nextCr;
            nextLf = nextLf < at ? body.find('\n', at) : nextLf;
            return std::min({nextCr, nextLf, body.size()});
        }
        while (at < body.size() && !is(at, '\r') && !is(at, '\n')) {
            at += unit;
        }
        return at;
    };
    std::vector<TRawLine> lines;
    std::size_t start = 0;
    for (std::size_t at = nextBreak(0); at < body.size(); at = nextBreak(start)) {
        const bool crLf = is(at, '\r') && at + 2 * unit <= body.size() && is(at + unit, '\n');
        const std::size_t end = crLf ? 2 * unit : unit;
        lines.push_back({body.substr(start, at + end - start), end});
        start = at + end;
    }
    if (start < body.size()) {
        lines.push_back({body.substr(start), 0});
    }
    return lines;
}

void AppendText(std::string& out, std::string_view content, TTextEncoding encoding) {
    if (encoding == TTextEncoding::Bytes) {
        out += content;
        return;
    }
    thread_local TConverter decoder("UTF-8", "UTF-16LE");
    const std::size_t start = out.size();
    if (!decoder.Convert(content, out, Replacement, 2)) {
        // Without a converter no unit can be read as a character.
        out.resize(start);
        for (std::size_t i = 0; i < content.size(); i += 2) {
            out += Replacement;
        }
    }
}

bool AppendEncoded(std::string& out, std::string_view text, TTextEncoding encoding) {
    if (encoding == TTextEncoding::Bytes) {
        out += text;
        return true;
    }
    thread_local TConverter encoder("UTF-16LE", "UTF-8");
    const std::size_t start = out.size();
    if (!encoder.Convert(text, out, {}, 1)) {
        out.resize(start);
        return false;
    }
    return true;
}

} // namespace platform
