// The two layers of the plug-in's stored state, written as the framework and the processor
// write them, for tests that build states by hand.
#pragma once

#include <cstdint>
#include <string>

namespace zarn::host {

// JUCE's own base-64 variant, which its LV2 client reads state strings with: the byte
// count, a dot, then six bits per character, least significant bits first.
inline std::string juceBase64(const std::string& bytes) {
    static const char table[] = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+";
    const std::size_t bits = bytes.size() * 8;
    std::string out = std::to_string(bytes.size()) + ".";
    for (std::size_t start = 0; start < bits; start += 6) {
        int v = 0;
        for (int b = 0; b < 6 && start + std::size_t(b) < bits; ++b) {
            const std::size_t bit = start + std::size_t(b);
            v |= ((std::uint8_t(bytes[bit / 8]) >> (bit % 8)) & 1) << b;
        }
        out += table[v];
    }
    return out;
}

// The processor's binary form of a state text: a magic word and the text's length.
inline std::string stateBytes(const std::string& text, std::uint32_t declaredLength) {
    std::string b = "VC2!";
    for (int i = 0; i < 4; ++i) b += char((declaredLength >> (8 * i)) & 0xFF);
    return b + text;
}

// A state text as the host stores it.
inline std::string storedState(const std::string& text) {
    return juceBase64(stateBytes(text, std::uint32_t(text.size())) + std::string(1, '\0'));
}

} // namespace zarn::host
