/*
 * Screens text in order of cost: length and UTF-8 first, then the optional XML declaration, then a
 * walk over the tags. The walk keeps one position in the text and a fixed stack of open element
 * names, so it neither recurses nor allocates. Each parsing step moves that position forward and
 * returns false on the first thing it can't accept, which ends the whole check. The names are
 * views into the caller's text, which must stay alive during the call.
 */
#include "plugin/state_screen.h"

#include "plugin/state_limits.h"

#include <array>
#include <cstdint>

namespace zarn {

namespace {

constexpr std::size_t npos = std::string_view::npos;

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF, no NUL.
bool validUtf8(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const auto b = std::uint8_t(s[i]);
        if (b == 0) return false;
        if (b < 0x80) {
            ++i;
            continue;
        }
        // Continuation bytes that follow the lead byte: 0xE2 gives 2. A stray continuation byte
        // (0x80 to 0xBF) gives 0 and is refused below.
        const int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : 0;
        // The size test refuses a sequence cut off by the end of the text, so the loop below can't
        // read past it: with extra 2, three bytes must remain.
        if (extra == 0 || b > 0xF4 || b == 0xC0 || b == 0xC1 || s.size() - i <= std::size_t(extra))
            return false;
        // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for 1, 2 or 3 extra bytes. E2
        // 82 AC goes 0x2, 0x82, 0x20AC.
        std::uint32_t code = b & (0x3Fu >> extra);
        for (int k = 1; k <= extra; ++k) {
            const auto c = std::uint8_t(s[i + std::size_t(k)]);
            if ((c & 0xC0) != 0x80) return false;
            code = (code << 6) | (c & 0x3Fu);
        }
        // The lowest code that needs each length; E0 80 80 decodes to 0, below 0x800, so it is
        // overlong.
        constexpr std::uint32_t smallest[] = {0, 0x80, 0x800, 0x10000};
        if (code < smallest[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += std::size_t(extra) + 1;
    }
    return true;
}

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isNameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || c == ':' || c == '.';
}

bool startsWith(std::string_view s, std::size_t at, std::string_view prefix) {
    // compare() shortens the range at the end of the text, so a short remainder is simply unequal.
    // It throws when at is past the end; callers pass 0 or a position inside the text.
    return s.compare(at, prefix.size(), prefix) == 0;
}

// Where the text goes on after a leading "<?xml ...?>", 0 without one, npos when it is
// malformed.
std::size_t afterDeclaration(std::string_view s) {
    if (!startsWith(s, 0, "<?xml")) return 0;
    const std::size_t end = s.find("?>");
    // "<?xml?>" passes with end at 5, while "<?xmlfoo?>" is a different instruction and is
    // refused.
    if (end == npos || (end > 5 && !isSpace(s[5]))) return npos;
    const std::string_view inside = s.substr(5, end - 5);
    return inside.find_first_of("<>") == npos ? end + 2 : npos;
}

// Walks the elements with a stack of their names.
class Scanner {
  public:
    explicit Scanner(std::string_view text) : s(text) {}

    // Good for one call per Scanner, since closed and the stack are not reset. Empty text fails
    // because no root ever closes.
    bool run(std::size_t from) {
        i = from;
        while (i < s.size()) {
            if (s[i] != '<') {
                if (depth == 0 && !isSpace(s[i])) return false; // text outside the root
                ++i;
            } else if (!markup()) {
                return false;
            }
        }
        return closed && depth == 0;
    }

  private:
    bool skipPast(std::string_view end) {
        const std::size_t at = s.find(end, i);
        if (at == npos) return false;
        i = at + end.size();
        return true;
    }

    std::string_view name() {
        const std::size_t start = i;
        while (i < s.size() && isNameChar(s[i])) ++i;
        return s.substr(start, i - start);
    }

    bool markup() {
        if (startsWith(s, i, "<!--")) {
            // Stepping over the opener first keeps its own dashes from counting towards the end,
            // so "<!-->" is still an open comment.
            i += 4;
            return skipPast("-->");
        }
        if (startsWith(s, i, "<![CDATA[")) {
            i += 9;
            return depth > 0 && skipPast("]]>");
        }
        // Must come after the comment and CDATA tests, which also begin with "<!".
        if (startsWith(s, i, "<?") || startsWith(s, i, "<!")) return false;
        if (startsWith(s, i, "</")) return endTag();
        return startTag();
    }

    bool endTag() {
        i += 2;
        // The depth test comes first because names has no entry at -1. In "<a><b></a>" the top of
        // the stack is b, so the end tag is refused.
        if (depth == 0 || name() != names[std::size_t(depth - 1)]) return false;
        while (i < s.size() && isSpace(s[i])) ++i;
        if (i == s.size() || s[i] != '>') return false;
        ++i;
        if (--depth == 0) closed = true;
        return true;
    }

    void skipSpace() {
        while (i < s.size() && isSpace(s[i])) ++i;
    }

    bool at(char c) const { return i < s.size() && s[i] == c; }

    // name = "value" or name = 'value', the value without '<'.
    bool attribute() {
        if (name().empty()) return false;
        skipSpace();
        if (!at('=')) return false;
        ++i;
        skipSpace();
        if (!at('"') && !at('\'')) return false;
        // Searches for the same quote that opened the value, so the other kind may appear inside,
        // and so may '>' without ending the tag.
        const std::size_t close = s.find(s[i], i + 1);
        if (close == npos || s.substr(i + 1, close - i - 1).find('<') != npos) return false;
        i = close + 1;
        return true;
    }

    bool startTag() {
        ++i;
        if (closed) return false; // a second root
        const std::string_view tag = name();
        if (tag.empty()) return false;
        for (;;) {
            const std::size_t before = i;
            skipSpace();
            if (at('>') || at('/')) break;
            // An unmoved position means no space came before the attribute, as in a="1"b="2". At
            // the end of the text attribute() finds no name, which ends the loop.
            if (i == before || !attribute()) return false; // attributes stand apart
        }
        const bool empty = at('/');
        if (empty) ++i;
        if (!at('>')) return false;
        ++i;
        if (empty) {
            // A root such as "<a/>" never enters the stack, so it is marked closed here.
            if (depth == 0) closed = true;
            return true;
        }
        // Tested before the push, so names is never written past its last entry.
        if (depth == kMaxStateDepth) return false;
        names[std::size_t(depth++)] = tag;
        return true;
    }

    std::string_view s;
    std::size_t i = 0;
    int depth = 0;
    bool closed = false;
    std::array<std::string_view, kMaxStateDepth> names{};
};

} // namespace

bool acceptableStateText(std::string_view text) {
    if (text.size() > kMaxStateText || !validUtf8(text)) return false;
    const std::size_t start = afterDeclaration(text);
    return start != npos && Scanner(text).run(start);
}

} // namespace zarn
