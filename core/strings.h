/** @file strings.h The game's two string classes. SharedString is the working string of
 *  game code: a pointer to a reference-counted body that is copied only when a shared body
 *  is about to change (copy on write); every empty default string shares one body. iString
 *  is a small owning string with deep copies, used by the network library and the chat and
 *  list widgets. Both hold 8-bit text ended by a NUL. Main thread only. */
#pragma once
#include <cstdarg>
#include <cstdint>

/** The shared text of SharedStrings. */
struct SharedStringBody {
    char* text;          ///< capacity + 1 bytes: the text and its NUL
    int16_t capacity;    ///< characters the buffer holds besides the NUL
    int16_t length;      ///< characters in use; the NUL sits at text[length]
    int32_t refCount;    ///< SharedStrings pointing to the body
};

/** Copy-on-write string. Lengths are 16-bit: text beyond 32,767 characters is cut. */
class SharedString {
public:
    static constexpr int16_t kMaxLength = 32767;
    /** Appends grow the capacity to the next multiple of this that exceeds the length. */
    static constexpr int kCapacityStep = 64;

    /** The empty string: shares the one empty body. */
    SharedString();
    /** A new body holding a copy of the text (null: empty), capacity = length. */
    explicit SharedString(const char* text);
    /** Shares the other's body. */
    SharedString(const SharedString& other);
    ~SharedString();
    SharedString& operator=(const SharedString& other) {
        assign(other);
        return *this;
    }

    /** Shares the other's body (safe when both already share it). */
    void assign(const SharedString& other);
    /** A new body as the text constructor makes it; the old body is released. */
    void assignText(const char* text);
    /** Gives the string a body of its own (same capacity and text) when it shares one. */
    void makeUnique();
    /** Append the other string, a C text, or one character (growing in steps of 64). */
    void append(const SharedString& other);
    void appendText(const char* text);
    void appendChar(char c);
    /** Empties the string in its own body; the capacity stays, sharers keep their text. */
    void clear();
    /** Characters first to last inclusive (last cut to the end); empty when last < first. */
    SharedString substring(int first, int last) const;
    /** printf-style text, formatted into a scratch buffer of the given size; longer output
     *  is cut to scratchSize - 1 characters, whatever the arguments. */
    void format(int scratchSize, const char* formatText, ...) __attribute__((format(printf, 3, 4)));
    void formatArgs(int scratchSize, const char* formatText, va_list args)
        __attribute__((format(printf, 3, 0)));
    /** Byte-wise comparison of unsigned characters (-1, 0, 1) with caseSensitive set;
     *  without regard to letter case when it is clear. A null text is empty. */
    int compare(const char* text, bool caseSensitive) const;

    const char* text() const { return fBody->text; }
    int16_t length() const { return fBody->length; }
    int16_t capacity() const { return fBody->capacity; }
    /** How many strings share this string's body (for tests and diagnostics). */
    int32_t shareCount() const { return fBody->refCount; }

private:
    void appendBytes(const char* bytes, int count);
    void adopt(SharedStringBody* body);

    SharedStringBody* fBody;
};

/** Small owning string with a 32-bit length; the text is null while it is empty. */
class iString {
public:
    iString() = default;
    explicit iString(const char* text) { assignText(text); }
    iString(const iString& other) { assign(other); }
    iString& operator=(const iString& other) {
        assign(other);
        return *this;
    }
    virtual ~iString();

    /** Becomes a copy of the other (an empty source gives the empty string). */
    void assign(const iString& other);
    /** Becomes a copy of the text (null or "" gives the empty string). */
    void assignText(const char* text);
    /** Appends one character. */
    void appendChar(char c);
    /** Appends the other string's text. */
    void append(const iString& other);

    /** The text, or null for the empty string. */
    const char* text() const { return fText; }
    int32_t length() const { return fLength; }

private:
    void replace(const char* bytes, int32_t count);
    void appendBytes(const char* bytes, int32_t count);

    char* fText = nullptr;
    int32_t fLength = 0;
};
