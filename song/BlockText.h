#pragma once
// A block of steps as plain text, the form it takes on the clipboard: one line per track, from the
// block's top track down, each the track's step values in decimal as the ".snd" file writes them,
// separated by commas ("1,3,0" then "0,0,5"). Lines end in "\n"; "\r\n" and spaces around a
// value are read too, so that a block typed or saved by a text editor pastes.

#include "SongStore.h"
#include "StepSelection.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The step values of a block, a row per track, every row as long as the first.
struct StepBlock {
    std::vector<std::vector<std::uint8_t>> Rows;

    int Tracks() const { return static_cast<int>(Rows.size()); }
    int Steps() const { return Rows.empty() ? 0 : static_cast<int>(Rows.front().size()); }
};

// The selected steps of patterns as text. An end mark is written as a rest: a track that a block
// is pasted into never ends inside it.
std::string BlockToText(const TSongPatterns& patterns, const StepSelection& selection);

// Why a text is not a block.
enum class BlockTextError {
    None,
    // Nothing but white space.
    Empty,
    // A field that is not a decimal number (a word, an empty field between two commas).
    NotANumber,
    // A number outside 0..255.
    OutOfRange,
    // A line with a different number of steps than the first.
    UnevenLines,
    // More lines than the song has tracks.
    TooManyLines,
    // A line with more steps than a track has.
    TooManySteps,
};

struct BlockTextResult {
    StepBlock Block;
    BlockTextError Error = BlockTextError::None;
    // Where the fault is, counted from 1; 0 where it concerns the whole text.
    int Line = 0;
    int Field = 0;
    // The field as written, for NotANumber and OutOfRange: at most its first
    // QuotedFieldLength characters (UTF-8 sequences kept whole), then "…" when there was more,
    // so that a notice quoting it stays short whatever the clipboard held.
    std::string Text;
};

inline constexpr std::size_t QuotedFieldLength = 40;

// Reads a block from text. Empty lines at the end are ignored; an empty line inside the text is
// a line without steps and so uneven.
BlockTextResult ParseBlockText(std::string_view text);
