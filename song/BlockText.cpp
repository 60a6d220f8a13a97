/*
 * Writes a rectangle of song steps as lines of comma-separated numbers and reads such text back.
 * Reading cuts the text into lines and the lines into fields, all of them views into the caller's
 * text, which has to outlive the call. Each field is trimmed, parsed and range-checked before it
 * joins its row. The first fault ends the reading, and the result then carries the place of the
 * fault and no rows.
 */
#include "BlockText.h"

#include <charconv>

namespace {

std::string_view Trimmed(std::string_view text) {
    const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r'; };
    while (!text.empty() && space(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && space(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t at = text.find(separator);
        parts.push_back(text.substr(0, at));
        // The part after the last separator counts even when it is empty: "1," gives "1" and "",
        // and an empty text gives one empty part.
        if (at == std::string_view::npos) {
            return parts;
        }
        text.remove_prefix(at + 1);
    }
}

// The first QuotedFieldLength characters of text, counting a UTF-8 sequence as one, and "…" when
// more followed.
std::string Quoted(std::string_view text) {
    std::size_t end = 0;
    for (std::size_t characters = 0; end < text.size() && characters < QuotedFieldLength;
         ++characters) {
        ++end;
        // Bytes of the form 10xxxxxx continue a UTF-8 sequence, so the cut never falls between a
        // lead byte and its continuation bytes.
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
            ++end;
        }
    }
    return end < text.size() ? std::string(text.substr(0, end)) + "\xE2\x80\xA6"
                             : std::string(text);
}

BlockTextResult Failure(BlockTextError error, int line, int field = 0, std::string_view text = {}) {
    BlockTextResult result;
    result.Error = error;
    result.Line = line;
    result.Field = field;
    result.Text = Quoted(text);
    return result;
}

} // namespace

std::string BlockToText(const TSongPatterns& patterns, const StepSelection& selection) {
    std::string text;
    for (int t = selection.FirstTrack; t <= selection.LastTrack; ++t) {
        if (t > selection.FirstTrack) {
            text += '\n';
        }
        // Both ends of the selection are included, and they have to lie within the patterns, since
        // nothing here checks the indexes.
        const auto& track = patterns[static_cast<std::size_t>(t)];
        for (int i = selection.FirstStep; i <= selection.LastStep; ++i) {
            if (i > selection.FirstStep) {
                text += ',';
            }
            const std::uint8_t step = track[static_cast<std::size_t>(i)];
            text += std::to_string(step == EndMark ? RestStep : step);
        }
    }
    return text;
}

BlockTextResult ParseBlockText(std::string_view text) {
    std::vector<std::string_view> lines = Split(text, '\n');
    // A closing line break leaves an empty last part, which must go before the lines are counted
    // against TrackCount.
    while (!lines.empty() && Trimmed(lines.back()).empty()) {
        lines.pop_back();
    }
    if (lines.empty()) {
        return Failure(BlockTextError::Empty, 0);
    }
    if (static_cast<int>(lines.size()) > TrackCount) {
        return Failure(BlockTextError::TooManyLines, TrackCount + 1);
    }

    BlockTextResult result;
    for (std::size_t l = 0; l < lines.size(); ++l) {
        const int line = static_cast<int>(l) + 1;
        // A blank line holds no steps, rather than one empty field.
        const std::vector<std::string_view> fields =
            Trimmed(lines[l]).empty() ? std::vector<std::string_view>() : Split(lines[l], ',');
        if (static_cast<int>(fields.size()) > SongLength) {
            return Failure(BlockTextError::TooManySteps, line);
        }
        std::vector<std::uint8_t> row;
        row.reserve(fields.size());
        for (std::size_t f = 0; f < fields.size(); ++f) {
            const int field = static_cast<int>(f) + 1;
            const std::string_view value = Trimmed(fields[f]);
            std::int64_t number = 0;
            // from_chars accepts no leading space or plus sign, hence the trimming, and "+5" is
            // not a number. "12x" stops at the x and fails the end check, while "-5" parses and is
            // left to the range check.
            const auto [end, error] =
                std::from_chars(value.data(), value.data() + value.size(), number);
            if (value.empty() || end != value.data() + value.size()) {
                // Digits too many for any integer are still a number, only out of range.
                if (error == std::errc::result_out_of_range && end == value.data() + value.size()) {
                    return Failure(BlockTextError::OutOfRange, line, field, value);
                }
                return Failure(BlockTextError::NotANumber, line, field, value);
            }
            // On overflow from_chars leaves number at 0, which would pass as a rest, so the error
            // code is tested as well as the range.
            if (error == std::errc::result_out_of_range || number < 0 || number > 255) {
                return Failure(BlockTextError::OutOfRange, line, field, value);
            }
            row.push_back(static_cast<std::uint8_t>(number));
        }
        // The first row sets the length. If the first line is blank, its row has no steps, and a
        // filled second line is the one reported as uneven.
        if (!result.Block.Rows.empty() && row.size() != result.Block.Rows.front().size()) {
            return Failure(BlockTextError::UnevenLines, line);
        }
        result.Block.Rows.push_back(std::move(row));
    }
    return result;
}
