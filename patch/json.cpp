/*
 * Turns JSON text into a tree of Value objects by recursive descent. parse hands the text to a
 * Parser, whose value method picks object, array, string, literal or number by the next character
 * and recurses for nested values. All of them share one read position that moves forward and one
 * error text that keeps the first failure, and a false result passes straight up through the
 * callers. Numbers go through std::from_chars, so the process locale has no influence.
 */
#include "patch/json.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace zarn::json {

// Gives null both for a missing key and for a Value that is not an object; a member whose value is
// JSON null still gives a pointer. With duplicate keys the first in the text wins. The pointer
// leads into this Value and lasts only as long as members is left unchanged.
const Value* Value::get(std::string_view key) const {
    if (kind != Kind::object) return nullptr;
    for (const auto& [name, value] : members) {
        if (name == key) return &value;
    }
    return nullptr;
}

namespace {

// Bounds the recursion, and so the stack used. The outermost value counts as 1: 64 nested arrays
// pass if the innermost is empty, but a number inside it would be level 65 and fail.
constexpr int kMaxDepth = 64;
constexpr double kIntegerLimit = 9e15; // well inside the doubles that hold every integer

bool isWhitespace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

bool isNumberChar(char c) {
    return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' || c == 'e' || c == 'E';
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The lead byte tells the length and each later byte carries six bits: 0xE9 becomes 0xC3 0xA9.
void appendUtf8(std::string& s, std::uint32_t cp) {
    if (cp < 0x80) {
        s += static_cast<char>(cp);
    } else if (cp < 0x800) {
        s += static_cast<char>(0xC0 | (cp >> 6));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        s += static_cast<char>(0xE0 | (cp >> 12));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        s += static_cast<char>(0xF0 | (cp >> 18));
        s += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        s += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decimal order of magnitude of a token that from_chars found out of range: above
// zero it overflowed, otherwise it underflowed. Only the sign of the result matters.
long long decimalOrder(std::string_view t) {
    // Counts digits before the point from the first nonzero one, or zeros after the point before
    // it. "1e400" gives 1 + 400 = 401, an overflow; "0.001e-400" gives -2 - 400 = -402, an
    // underflow.
    long long order = 0;
    bool seenPoint = false, seenNonZero = false;
    std::size_t i = 0;
    for (; i < t.size() && t[i] != 'e' && t[i] != 'E'; ++i) {
        if (t[i] == '.') {
            seenPoint = true;
        } else if (t[i] >= '0' && t[i] <= '9') {
            if (t[i] != '0') seenNonZero = true;
            if (seenNonZero && !seenPoint) ++order;
            if (!seenNonZero && seenPoint) --order;
        }
    }
    long long exponent = 0;
    if (i < t.size()) {
        ++i;
        const bool negative = i < t.size() && t[i] == '-';
        if (i < t.size() && (t[i] == '-' || t[i] == '+')) ++i;
        for (; i < t.size(); ++i) {
            // Further digits are dropped once the exponent is huge, which keeps the sum from
            // overflowing.
            if (exponent < 1'000'000'000) exponent = exponent * 10 + (t[i] - '0');
        }
        if (negative) exponent = -exponent;
    }
    return order + exponent;
}

// Decimal text to double with '.' as the point, whatever the process locale. Like
// strtod, it takes a leading '+' and lets underflow go to zero; overflow fails.
bool toDouble(std::string_view token, double& out) {
    std::string_view t = token;
    if (!t.empty() && t[0] == '+') {
        t.remove_prefix(1);
        // Without this test "+-5" would pass as -5 once the plus is removed.
        if (!t.empty() && (t[0] == '+' || t[0] == '-')) return false;
    }
    if (t.empty()) return false;
    double value = 0.0;
    const char* end = t.data() + t.size();
    const auto [ptr, ec] = std::from_chars(t.data(), end, value, std::chars_format::general);
    // from_chars stops at the first character it can't use, so "1.2.3" ends early and is refused
    // here.
    if (ptr != end) return false;
    if (ec == std::errc::result_out_of_range) {
        if (decimalOrder(t) > 0) return false;
        // from_chars leaves value untouched when out of range, so the zero is set here with the
        // token's sign.
        value = t[0] == '-' ? -0.0 : 0.0;
    } else if (ec != std::errc{}) {
        return false;
    }
    if (!std::isfinite(value)) return false;
    out = value;
    return true;
}

// Holds a view of the caller's text, which has to outlive it. On success each parsing method
// leaves pos just after what it read.
struct Parser {
    explicit Parser(std::string_view text) : data(text.data()), size(text.size()) {}

    const char* data;
    std::size_t size;
    std::size_t pos = 0;
    std::string error;
    int depth = 0;

    bool atEnd() const { return pos >= size; }

    // Keeps the first message, which has the most exact position, and returns false so that
    // callers can return the call itself.
    bool fail(const char* message) {
        if (error.empty()) error = std::string(message) + " at byte " + std::to_string(pos);
        return false;
    }

    void skipWhitespace() {
        while (!atEnd() && isWhitespace(data[pos])) ++pos;
    }

    bool value(Value& v) {
        ++depth;
        const bool ok = depth <= kMaxDepth ? dispatch(v) : fail("nesting too deep");
        --depth;
        return ok;
    }

    bool dispatch(Value& v) {
        skipWhitespace();
        if (atEnd()) return fail("unexpected end");
        switch (data[pos]) {
        case '{':
            return object(v);
        case '[':
            return array(v);
        case '"':
            v.kind = Value::Kind::string;
            return string(v.text);
        case 't':
            v.kind = Value::Kind::boolean;
            v.boolean = true;
            return literal("true");
        case 'f':
            // Sets the kind alone and leaves boolean as a fresh Value has it, so v has to come in
            // newly made, as parse, object and array see to.
            v.kind = Value::Kind::boolean;
            return literal("false");
        case 'n':
            return literal("null");
        default:
            // A stray character such as 'x' lands here too: the token is empty and fails as a bad
            // number.
            return number(v);
        }
    }

    bool literal(std::string_view word) {
        if (size - pos < word.size() || std::string_view(data + pos, word.size()) != word)
            return fail("unexpected token");
        pos += word.size();
        return true;
    }

    bool number(Value& v) {
        const std::size_t start = pos;
        if (data[pos] == '-') ++pos;
        bool integral = true;
        for (; !atEnd() && isNumberChar(data[pos]); ++pos) {
            if (data[pos] < '0' || data[pos] > '9') integral = false;
        }
        const std::string_view token(data + start, pos - start);
        double number = 0.0;
        if (!toDouble(token, number)) return fail("bad number");
        v.kind = Value::Kind::number;
        v.number = number;
        // Text with a point or exponent stays a double alone: 5 sets integer, 5.0 does not. Within
        // the limit the value fits 64 bits, so the second conversion needs no check.
        if (integral && number >= -kIntegerLimit && number <= kIntegerLimit) {
            std::int64_t integer = 0;
            std::from_chars(token.data(), token.data() + token.size(), integer);
            v.isInteger = true;
            v.integer = integer;
        }
        return true;
    }

    bool object(Value& v) {
        v.kind = Value::Kind::object;
        ++pos;
        skipWhitespace();
        if (!atEnd() && data[pos] == '}') {
            ++pos;
            return true;
        }
        for (;;) {
            skipWhitespace();
            std::string key;
            if (!string(key)) return false;
            skipWhitespace();
            if (atEnd() || data[pos] != ':') return fail("expected ':'");
            ++pos;
            // The member is stored first and its value parsed in place. Nested values grow their
            // own containers, so the reference stays valid. Duplicate keys are all kept.
            v.members.push_back({std::move(key), Value{}});
            if (!value(v.members.back().second)) return false;
            skipWhitespace();
            if (!atEnd() && data[pos] == ',') {
                ++pos;
                continue;
            }
            if (!atEnd() && data[pos] == '}') {
                ++pos;
                return true;
            }
            return fail("expected ',' or '}'");
        }
    }

    bool array(Value& v) {
        v.kind = Value::Kind::array;
        ++pos;
        skipWhitespace();
        if (!atEnd() && data[pos] == ']') {
            ++pos;
            return true;
        }
        for (;;) {
            v.items.emplace_back();
            if (!value(v.items.back())) return false;
            skipWhitespace();
            if (!atEnd() && data[pos] == ',') {
                ++pos;
                continue;
            }
            if (!atEnd() && data[pos] == ']') {
                ++pos;
                return true;
            }
            return fail("expected ',' or ']'");
        }
    }

    // Four hex digits after "\u"; pos stands after the 'u'.
    bool codeUnit(std::uint32_t& unit) {
        if (size - pos < 4) return fail("short \\u escape");
        unit = 0;
        for (int i = 0; i < 4; ++i) {
            const int digit = hexDigit(data[pos++]);
            if (digit < 0) return fail("bad \\u escape");
            unit = unit * 16 + static_cast<std::uint32_t>(digit);
        }
        return true;
    }

    bool unicodeEscape(std::string& s) {
        std::uint32_t unit = 0;
        if (!codeUnit(unit)) return false;
        // A high surrogate is joined with a second escape if one follows directly; the size test
        // keeps both reads inside the text.
        const bool pairFollows = unit >= 0xD800 && unit <= 0xDBFF && size - pos >= 2 &&
                                 data[pos] == '\\' && data[pos + 1] == 'u';
        if (!pairFollows) {
            appendUtf8(s, unit);
            return true;
        }
        pos += 2;
        std::uint32_t low = 0;
        if (!codeUnit(low)) return false;
        if (low < 0xDC00 || low > 0xDFFF) return fail("bad surrogate pair");
        // Each half carries ten bits: D83D and DE00 give 0x10000 + 61 * 1024 + 512 = 0x1F600.
        appendUtf8(s, 0x10000 + (unit - 0xD800) * 1024 + (low - 0xDC00));
        return true;
    }

    bool escape(std::string& s) {
        if (atEnd()) return fail("unterminated escape");
        const char c = data[pos++];
        switch (c) {
        case '"':
        case '/':
        case '\\':
            s += c;
            return true;
        case 'b':
            s += '\b';
            return true;
        case 'f':
            s += '\f';
            return true;
        case 'n':
            s += '\n';
            return true;
        case 'r':
            s += '\r';
            return true;
        case 't':
            s += '\t';
            return true;
        case 'u':
            return unicodeEscape(s);
        default:
            return fail("bad escape");
        }
    }

    bool string(std::string& s) {
        if (atEnd() || data[pos] != '"') return fail("expected a string");
        ++pos;
        for (;;) {
            if (atEnd()) return fail("unterminated string");
            const char c = data[pos++];
            if (c == '"') return true;
            // The cast matters where char is signed: UTF-8 bytes from 0x80 up would be negative
            // and be refused as control characters.
            if (static_cast<unsigned char>(c) < 0x20) return fail("control character in a string");
            if (c == '\\') {
                if (!escape(s)) return false;
            } else {
                s += c;
            }
        }
    }
};

} // namespace

bool parse(std::string_view text, Value& out, std::string& err) {
    out = Value{};
    Parser parser(text);
    bool ok = parser.value(out);
    if (ok) {
        parser.skipWhitespace();
        // Whitespace may follow the value, but a second value such as in "1 2" is an error.
        if (!parser.atEnd()) ok = parser.fail("trailing characters");
    }
    // err is written on failure alone, and out may then hold the part that was read, so go by the
    // result first.
    if (!ok) err = parser.error;
    return ok;
}

} // namespace zarn::json
