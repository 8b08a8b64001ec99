/** @file textformat.h Fills values into texts that come from the installer's script (box
 *  texts, drive-list rows, install-type names). Such a text is never handed to printf as a
 *  format: each conversion ("%s", "%d", "%lu", "%c", "%.1f", ...) takes the next value only
 *  when that value is of its kind (text, integer, character, floating point); any other
 *  conversion, and any after the values run out, is shown as written. "%%" is one percent
 *  sign. Widths and precisions above 64 are shown as written too. Any thread. */
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>

/** One value for textFormat. */
struct TextArg {
    enum class Kind { Text, Integer, Character, Real } kind;
    const char* text = nullptr;
    int64_t integer = 0;
    double real = 0;

    TextArg(const char* t) : kind(Kind::Text), text(t ? t : "(null)") {}
    TextArg(int v) : kind(Kind::Integer), integer(v) {}
    TextArg(long v) : kind(Kind::Integer), integer(v) {}
    TextArg(unsigned v) : kind(Kind::Integer), integer(v) {}
    TextArg(unsigned long v) : kind(Kind::Integer), integer(static_cast<int64_t>(v)) {}
    TextArg(long long v) : kind(Kind::Integer), integer(v) {}
    TextArg(char c) : kind(Kind::Character), integer(static_cast<unsigned char>(c)) {}
    TextArg(double v) : kind(Kind::Real), real(v) {}
};

/** Writes text with the values filled in into out (size bytes, always terminated, cut when
 *  longer); the length of the result. */
size_t textFormat(char* out, size_t size, const char* text, std::initializer_list<TextArg> args);
