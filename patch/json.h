// A small JSON reader for the preset documents: a full document tree with object
// members in document order (duplicates kept), exact-integer marks on numbers, and
// one English message with a byte offset for the first error. Never used on the
// audio thread.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zarn::json {

struct Member;

struct Value {
    enum class Kind { null, boolean, number, string, array, object };

    Kind kind = Kind::null;
    bool boolean = false;
    double number = 0.0;
    bool isInteger = false;      // written as a plain integer within +-9e15
    std::int64_t integer = 0;    // the exact value when isInteger
    std::string text;            // decoded string bytes (UTF-8 as written, may hold NUL)
    std::vector<Value> items;    // array elements
    std::vector<Member> members; // object members in document order

    // The value of the first member with exactly this key; null when there is none
    // or this is not an object.
    const Value* get(std::string_view key) const;
};

// One object member, named like the pair it stands for. A class of its own rather than
// a std::pair, which may not be instantiated while Value is still incomplete.
struct Member {
    std::string first; // the key
    Value second;
};

// Reads a whole document. On failure `err` holds the first error ("bad number at
// byte 3") and `out` whatever was built before it; on success `err` is untouched.
bool parse(std::string_view text, Value& out, std::string& err);

} // namespace zarn::json
