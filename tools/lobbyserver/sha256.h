/** @file sha256.h The SHA-256 digest, by which the lobby server keeps salted digests of
 *  passwords instead of the passwords. */
#pragma once
#include <string>

/** The digest of the bytes, as 64 lowercase hexadecimal digits. */
std::string Sha256Hex(const std::string& bytes);
