/*
 * Runs small documents through the JSON parser and checks the result, the error text with its byte
 * offset, and the value tree. The table tests go through parseExact; the others call parse
 * directly, some on views cut out of a longer buffer. The numeric locale is the one piece of
 * process-wide state involved, and the last test changes it and puts it back.
 */
#include "patch/json.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>

namespace zarn::json {
namespace {

using Kind = Value::Kind;

// Parses from an exact-size heap copy with no terminator, so that the sanitizer
// catches any read past the end.
bool parseExact(const std::string& text, Value& out, std::string& err) {
    const std::size_t n = text.size();
    std::unique_ptr<char[]> copy(new char[n == 0 ? 1 : n]);
    if (n) std::memcpy(copy.get(), text.data(), n);
    // The copy is freed on return while callers go on to read out, so the tree must own its
    // strings.
    return parse(std::string_view(copy.get(), n), out, err);
}

std::string nested(int levels, const std::string& inner) {
    return std::string(static_cast<std::size_t>(levels), '[') + inner +
           std::string(static_cast<std::size_t>(levels), ']');
}

// A wrong literal is reported where it starts, so tru gives byte 0. A number is reported after the
// whole run of number characters, so 1.2.3 gives byte 5. A rejected control character, escape
// letter or hex digit is already consumed, so the offset is one past it.
TEST(JsonReader, ErrorsAndTheirOffsets) {
    struct Case {
        std::string text;
        const char* error; // "" for a document that parses
    };
    const Case cases[] = {
        {"", "unexpected end at byte 0"},
        {"   ", "unexpected end at byte 3"},
        {"[", "unexpected end at byte 1"},
        {"[1,", "unexpected end at byte 3"},
        {"{", "expected a string at byte 1"},
        {"{}", ""},
        {"[]", ""},
        {" { } ", ""},
        {"{\"a\":1,}", "expected a string at byte 7"},
        {"{1:2}", "expected a string at byte 1"},
        {"[1,]", "bad number at byte 3"},
        {"[1 2]", "expected ',' or ']' at byte 3"},
        {"[1", "expected ',' or ']' at byte 2"},
        {"{\"k\" 1}", "expected ':' at byte 5"},
        {"{\"k\"", "expected ':' at byte 4"},
        {"{\"k\":1 2}", "expected ',' or '}' at byte 7"},
        {"{\"k\":1", "expected ',' or '}' at byte 6"},
        {"truex", "trailing characters at byte 4"},
        {"\"a\" x", "trailing characters at byte 4"},
        {"tru", "unexpected token at byte 0"},
        {"[fals]", "unexpected token at byte 1"},
        {"nulL", "unexpected token at byte 0"},
        {"xyz", "bad number at byte 0"},
        {"}", "bad number at byte 0"},
        {std::string("\x01", 1), "bad number at byte 0"},
        {"\xEF\xBB\xBF{}", "bad number at byte 0"}, // a byte-order mark is not whitespace
        {"-", "bad number at byte 1"},
        {"1e999", "bad number at byte 5"},
        {"-1e999", "bad number at byte 6"},
        {"1e", "bad number at byte 2"},
        {"1.2.3", "bad number at byte 5"},
        {"--5", "bad number at byte 3"},
        {"+-5", "bad number at byte 3"},
        {"++5", "bad number at byte 3"},
        {".", "bad number at byte 1"},
        {"\"", "unterminated string at byte 1"},
        {"\"abc", "unterminated string at byte 4"},
        {"\"\\u0041", "unterminated string at byte 7"},
        {"\"a\tb\"", "control character in a string at byte 3"},
        {std::string("\"\0\"", 3), "control character in a string at byte 2"},
        {"\"\\", "unterminated escape at byte 2"},
        {"\"\\x\"", "bad escape at byte 3"},
        {"\"\\U0041\"", "bad escape at byte 3"},
        {"\"\\u12\"", "short \\u escape at byte 3"},
        {"\"\\u12G4\"", "bad \\u escape at byte 6"},
        {"\"\\uD83D\\u0041\"", "bad surrogate pair at byte 13"},
        {"\"\\uD83D\\uDBFF\"", "bad surrogate pair at byte 13"},
        {"\"\\uD83D\\u00\"", "short \\u escape at byte 9"},
        {"\"\\uD83D\\uX000\"", "bad \\u escape at byte 10"},
        {nested(64, ""), ""},
        {nested(64, "1"), "nesting too deep at byte 64"},
        {nested(65, ""), "nesting too deep at byte 64"},
        {nested(1, nested(64, "") + ",1"), "nesting too deep at byte 64"},
        {"{\"a\":{\"b\":[1,2,{\"c\":null}]},\"d\":[true,false]}", ""},
    };
    for (const Case& c : cases) {
        Value v;
        // Success must leave err alone, so callers have to go by the returned bool.
        std::string err = "untouched";
        const bool ok = parseExact(c.text, v, err);
        EXPECT_EQ(ok, *c.error == '\0') << c.text;
        EXPECT_EQ(err, *c.error ? c.error : "untouched") << c.text;
    }
}

// The integer mark needs plain digits with an optional minus and a magnitude of at most
// 9000000000000000. A fraction, exponent or leading plus clears it even for whole values, so 1e3
// is 1000 but not marked, and integer stays 0. Underflow to zero is accepted, whereas 1e999 is an
// error.
TEST(JsonReader, NumbersAndTheIntegerMark) {
    struct Case {
        const char* text;
        double number;
        bool isInteger;
        std::int64_t integer;
    };
    const Case cases[] = {
        {"12", 12, true, 12},
        {"-7", -7, true, -7},
        {"05", 5, true, 5},
        {"-0", 0, true, 0},
        {"9000000000000000", 9e15, true, 9000000000000000},
        {"-9000000000000000", -9e15, true, -9000000000000000},
        {"9000000000000001", 9000000000000001.0, false, 0},
        {"123456789012345678901234567890", 1.2345678901234568e29, false, 0},
        {"5.6", 5.6, false, 0},
        {"1.0", 1.0, false, 0},
        {"1e3", 1000, false, 0},
        {"1E3", 1000, false, 0},
        {"+5", 5, false, 0},
        {".5", 0.5, false, 0},
        {"5.", 5, false, 0},
        {"2.5e-3", 0.0025, false, 0},
        {"1e-400", 0, false, 0},
        {"4.9e-324", 4.9e-324, false, 0},
        {"1.7976931348623157e308", 1.7976931348623157e308, false, 0},
    };
    for (const Case& c : cases) {
        Value v;
        std::string err;
        ASSERT_TRUE(parseExact(c.text, v, err)) << c.text << ": " << err;
        EXPECT_EQ(v.kind, Kind::number) << c.text;
        // This treats -0 and 0 as equal, hence the separate signbit check after the loop.
        EXPECT_EQ(v.number, c.number) << c.text;
        EXPECT_EQ(v.isInteger, c.isInteger) << c.text;
        EXPECT_EQ(v.integer, c.integer) << c.text;
    }
    Value v;
    std::string err;
    ASSERT_TRUE(parse("-1e-400", v, err));
    EXPECT_TRUE(std::signbit(v.number));
}

TEST(JsonReader, StringsAndEscapes) {
    struct Case {
        const char* text;
        std::string bytes;
    };
    const Case cases[] = {
        {"\"\"", ""},
        {"\"\\\"\\/\\\\\\b\\f\\n\\r\\t\"", "\"/\\\b\f\n\r\t"},
        {"\"\\u0041\\u00e9\\u00E9\"", "A\xC3\xA9\xC3\xA9"},
        {"\"\\u0000\"", std::string("\0", 1)},
        {"\"\\u20AC\"", "\xE2\x82\xAC"},
        {"\"\\uD83D\\uDE00\"", "\xF0\x9F\x98\x80"},
        {"\"\\uD83Da\"", "\xED\xA0\xBD"
                         "a"},           // a high surrogate alone: three bytes
        {"\"\\uDE00\"", "\xED\xB8\x80"}, // so is a lone low surrogate
        {"\"\\uD83D\\n\"", "\xED\xA0\xBD\n"},
        {"\"\xC3\xA9\xFF\"", "\xC3\xA9\xFF"}, // bytes from 0x80 pass unchecked
    };
    for (const Case& c : cases) {
        Value v;
        std::string err;
        ASSERT_TRUE(parseExact(c.text, v, err)) << c.text << ": " << err;
        EXPECT_EQ(v.kind, Kind::string);
        EXPECT_EQ(v.text, c.bytes) << c.text;
    }
}

// Both k entries stay in members, while get returns the first match, so the second is reachable
// only through members.
TEST(JsonReader, TreeKeepsOrderAndDuplicates) {
    Value v;
    std::string err;
    ASSERT_TRUE(parse(R"({"k": 1, "": true, "k": 2, "list": [null, false, "x"]})", v, err));
    ASSERT_EQ(v.kind, Kind::object);
    ASSERT_EQ(v.members.size(), 4u);
    EXPECT_EQ(v.members[0].first, "k");
    EXPECT_EQ(v.members[2].first, "k");
    EXPECT_EQ(v.members[2].second.integer, 2);
    EXPECT_EQ(v.get("k")->integer, 1);
    EXPECT_TRUE(v.get("")->boolean);
    EXPECT_EQ(v.get("K"), nullptr);
    EXPECT_EQ(v.get("k "), nullptr);
    const Value* list = v.get("list");
    ASSERT_EQ(list->items.size(), 3u);
    EXPECT_EQ(list->items[0].kind, Kind::null);
    EXPECT_EQ(list->items[1].kind, Kind::boolean);
    EXPECT_FALSE(list->items[1].boolean);
    EXPECT_EQ(list->items[2].text, "x");
    EXPECT_EQ(list->get("x"), nullptr); // not an object

    // A fresh parse starts from null.
    ASSERT_TRUE(parse("null", v, err));
    EXPECT_EQ(v.kind, Kind::null);
    // v held four members before, so parse has to reset its output, not just set the kind.
    EXPECT_TRUE(v.members.empty());
}

// Valid characters follow the cut in each case, so a reader that overran the view would return a
// plausible wrong result, such as 12345 instead of 12.
TEST(JsonReader, NeverReadsPastTheView) {
    const std::string buffer = "12345\"";
    Value v;
    std::string err;
    ASSERT_TRUE(parse(std::string_view(buffer).substr(0, 2), v, err));
    EXPECT_EQ(v.integer, 12);
    EXPECT_FALSE(parse(std::string_view("1e5").substr(0, 2), v, err));
    EXPECT_EQ(err, "bad number at byte 2");
    err.clear();
    EXPECT_FALSE(parse(std::string_view("\"ab\"").substr(0, 3), v, err));
    EXPECT_EQ(err, "unterminated string at byte 3");
    err.clear();
    EXPECT_FALSE(parse(std::string_view("tru"
                                        "e")
                           .substr(0, 3),
                       v, err));
    EXPECT_EQ(err, "unexpected token at byte 0");
}

TEST(JsonReader, NumbersIgnoreADecimalCommaLocale) {
    const char* previous = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because a later setlocale call may overwrite the returned string.
    const std::string saved = previous ? previous : "C";
    const char* found = nullptr;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8", "de_DE",
                             "fr_FR", "nl_NL.UTF-8", "ru_RU.UTF-8"}) {
        // A null return leaves the locale unchanged, so a skip has nothing to restore.
        if ((found = std::setlocale(LC_NUMERIC, name))) break;
    }
    if (!found) GTEST_SKIP() << "no decimal-comma locale installed";
    Value v;
    std::string err;
    const bool ok = parse("[1.5, 2.5e1]", v, err);
    const Value read = v;
    // The comma must end the number after 0; a conversion that followed the locale would read 0.5
    // and succeed.
    const bool commaRejected = !parse("0,5", v, err) && err == "trailing characters at byte 1";
    // Restored before the assertions, because a failing ASSERT returns at once and would leak the
    // locale into later tests.
    std::setlocale(LC_NUMERIC, saved.c_str());
    ASSERT_TRUE(ok);
    ASSERT_EQ(read.items.size(), 2u);
    EXPECT_EQ(read.items[0].number, 1.5);
    EXPECT_EQ(read.items[1].number, 25.0);
    EXPECT_TRUE(commaRejected);
}

} // namespace
} // namespace zarn::json
