/*
 * Recognises pass-through ports by name in any letter case: "Midi Through:Midi Through Port-0"
 * matches, and so does "a2j:midi-through".
 */
#include "MidiBackend.h"

#include <algorithm>
#include <cctype>

namespace midi {

bool IsMidiThrough(const std::string& name) {
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower.find("midi through") != std::string::npos ||
           lower.find("midi-through") != std::string::npos;
}

} // namespace midi
