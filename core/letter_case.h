#pragma once
// Letter case by Unicode's simple (one code point to one) case mapping, with
// no locale: the same answer on every machine and in every process. Pure
// functions; thread-safe.
#include <cstddef>
#include <string>
#include <string_view>

namespace core {

// One code point from `s` at `i`, advancing `i` past it. A byte that does
// not start valid UTF-8 advances by one and comes back as 0x110000 plus the
// byte, a value no code point has.
char32_t nextCodePoint(std::string_view s, size_t& i);

// The simple lower-case mapping of `c`, or `c` itself. Covers Latin
// (Vietnamese included), Greek, Cyrillic, Armenian and the full-width Latin
// letters; other scripts have no case here.
char32_t simpleLowercase(char32_t c);

// `s` with every letter lower-cased by simpleLowercase. Bytes that are not
// valid UTF-8 are kept as they are.
std::string toLowerUnicode(std::string_view s);

}  // namespace core
