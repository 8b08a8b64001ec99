// The game's two string classes.
#include "core/strings.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Implements two strings with different ownership. SharedString points to a counted body that
// copies share; an edit in place first calls makeUnique(), while a whole new value is built as a
// new body and handed to adopt(), which releases the old one. Default-constructed strings share
// one static empty body that is counted but not freed. iString has no sharing and no spare room:
// it owns one exactly sized buffer and allocates a new one for each change that leaves text in it.
char gEmptyText[1] = {0};
// Constant-initialised, so every static SharedString of any file can share it safely.
constinit SharedStringBody gEmptyBody = {gEmptyText, 0, 0, 1};

bool isEmptyBody(const SharedStringBody* body) { return body == &gEmptyBody; }

// Returns a body with one reference, which belongs to the caller. The length must not exceed the
// capacity; the extra byte holds the NUL.
SharedStringBody* newBody(int capacity, const char* text, int length) {
    auto* body = new SharedStringBody;
    body->text = new char[size_t(capacity) + 1];
    body->capacity = int16_t(capacity);
    body->length = int16_t(length);
    body->refCount = 1;
    if (length > 0) std::memcpy(body->text, text, size_t(length));
    body->text[length] = 0;
    return body;
}

// The empty body lives in static storage, so its count may fall but neither it nor its text may be
// deleted.
void releaseBody(SharedStringBody* body) {
    if (isEmptyBody(body)) {
        --body->refCount;
        return;
    }
    if (--body->refCount == 0) {
        delete[] body->text;
        delete body;
    }
}

// Longer text is cut at kMaxLength, and null counts as empty.
int clampedLength(const char* text) {
    if (!text) return 0;
    return int(strnlen(text, SharedString::kMaxLength));
}

}  // namespace

SharedString::SharedString() : fBody(&gEmptyBody) { ++gEmptyBody.refCount; }

// Null or empty text still gets a body of its own, with capacity 0, not the shared empty one.
SharedString::SharedString(const char* text) {
    int length = clampedLength(text);
    fBody = newBody(length, text, length);
}

SharedString::SharedString(const SharedString& other) : fBody(other.fBody) { ++fBody->refCount; }

SharedString::~SharedString() { releaseBody(fBody); }

// Takes over a reference the caller already holds and adds none itself.
void SharedString::adopt(SharedStringBody* body) {
    SharedStringBody* old = fBody;
    fBody = body;
    releaseBody(old);
}

void SharedString::assign(const SharedString& other) {
    // Counting up first makes self-assignment work: a count of 1 goes to 2 and back to 1, where
    // releasing first would free the body.
    ++other.fBody->refCount;
    adopt(other.fBody);
}

void SharedString::assignText(const char* text) {
    int length = clampedLength(text);
    // The copy is made before the old body is released, so the text may point into this string.
    adopt(newBody(length, text, length));
}

void SharedString::makeUnique() {
    // The empty body is never changed in place, however few strings share it.
    if (fBody->refCount == 1 && !isEmptyBody(fBody)) return;
    // Keeps the capacity, so room gained by earlier appends survives the copy.
    adopt(newBody(fBody->capacity, fBody->text, fBody->length));
}

void SharedString::appendBytes(const char* bytes, int count) {
    // What does not fit below kMaxLength is dropped. With no room or no bytes the method returns
    // early and the body stays shared.
    count = std::min(count, kMaxLength - length());
    if (count <= 0) return;
    // The bytes may lie in this string's own buffer (appending a string to itself).
    std::string copy(bytes, size_t(count));
    makeUnique();
    int newLength = fBody->length + count;
    if (fBody->capacity < newLength) {
        // Rounds up to the next multiple of kCapacityStep above newLength; an exact multiple gets
        // one more whole step. The cap still leaves enough room, since newLength was limited to
        // kMaxLength.
        int capacity = std::min((newLength / kCapacityStep + 1) * kCapacityStep, int(kMaxLength));
        char* text = new char[size_t(capacity) + 1];
        std::memcpy(text, fBody->text, size_t(fBody->length) + 1);
        // Valid only after makeUnique(): the buffer is on the heap and no other string uses it.
        delete[] fBody->text;
        fBody->text = text;
        fBody->capacity = int16_t(capacity);
    }
    std::memcpy(fBody->text + fBody->length, copy.data(), size_t(count));
    fBody->length = int16_t(newLength);
    fBody->text[newLength] = 0;
}

void SharedString::append(const SharedString& other) { appendBytes(other.text(), other.length()); }

void SharedString::appendText(const char* text) { appendBytes(text, clampedLength(text)); }

void SharedString::appendChar(char c) { appendBytes(&c, 1); }

// Other strings sharing the body keep their text, and this one keeps its capacity for later
// appends.
void SharedString::clear() {
    makeUnique();
    fBody->text[0] = 0;
    fBody->length = 0;
}

// Both ends are inclusive and clipped: on "hello", 1 to 3 gives "ell" and 3 to 99 gives "lo". On
// an empty string last becomes -1, so the result is empty.
SharedString SharedString::substring(int first, int last) const {
    first = std::max(first, 0);
    last = std::min(last, length() - 1);
    if (last < first) return SharedString();
    SharedString result;
    int length = last - first + 1;
    result.adopt(newBody(length + 1, text() + first, length));
    return result;
}

void SharedString::format(int scratchSize, const char* formatText, ...) {
    va_list args;
    va_start(args, formatText);
    formatArgs(scratchSize, formatText, args);
    va_end(args);
}

void SharedString::formatArgs(int scratchSize, const char* formatText, va_list args) {
    if (!formatText) {
        adopt(newBody(0, "", 0));
        return;
    }
    // The size counts the NUL, so a size of 0 or less becomes 1 and yields empty text.
    scratchSize = std::clamp(scratchSize, 1, kMaxLength + 1);
    std::vector<char> scratch(size_t(scratchSize), 0);
    int written = std::vsnprintf(scratch.data(), scratch.size(), formatText, args);
    // vsnprintf returns the untruncated length: "12345" with size 4 returns 5, but only "123" is
    // stored, so 3 is used. A negative error result becomes 0.
    int length = std::clamp(written, 0, scratchSize - 1);
    adopt(newBody(length, scratch.data(), length));
}

int SharedString::compare(const char* other, bool caseSensitive) const {
    // Unsigned bytes keep tolower() within its valid range and sort bytes above 127 after ASCII. A
    // prefix sorts first: "ab" against "abc" gives -1.
    const auto* a = reinterpret_cast<const unsigned char*>(text());
    const auto* b = reinterpret_cast<const unsigned char*>(other ? other : "");
    for (;; ++a, ++b) {
        int ca = caseSensitive ? *a : std::tolower(*a);
        int cb = caseSensitive ? *b : std::tolower(*b);
        if (ca != cb) return ca < cb ? -1 : 1;
        if (ca == 0) return 0;
    }
}

iString::~iString() { delete[] fText; }

// Copies before deleting, so the bytes may come from the current buffer. A count of 0 leaves fText
// null.
void iString::replace(const char* bytes, int32_t count) {
    char* text = nullptr;
    if (count > 0) {
        text = new char[size_t(count) + 1];
        std::memcpy(text, bytes, size_t(count));
        text[count] = 0;
    }
    delete[] fText;
    fText = text;
    fLength = count;
}

void iString::assign(const iString& other) {
    if (&other == this) return;
    replace(other.fText, other.fLength);
}

void iString::assignText(const char* text) { replace(text, text ? int32_t(std::strlen(text)) : 0); }

void iString::appendBytes(const char* bytes, int32_t count) {
    // Also covers an empty source, whose fText may be null.
    if (count <= 0) return;
    char* text = new char[size_t(fLength) + size_t(count) + 1];
    if (fLength > 0) std::memcpy(text, fText, size_t(fLength));
    std::memcpy(text + fLength, bytes, size_t(count));  // bytes may be our own, still alive here
    text[fLength + count] = 0;
    delete[] fText;
    fText = text;
    fLength += count;
}

void iString::appendChar(char c) { appendBytes(&c, 1); }

void iString::append(const iString& other) { appendBytes(other.fText, other.fLength); }
