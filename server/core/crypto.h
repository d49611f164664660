// Hashing, message authentication and secure random bytes for credentials and tickets.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace bp::server {

// 32 raw bytes.
std::string sha256(std::string_view data);
std::string hmacSha256(std::string_view key, std::string_view message);

// Bytes from the operating system's secure random source; throws std::runtime_error when it fails.
std::string secureRandomBytes(std::size_t count);

std::string toHex(std::string_view bytes);
std::string base64UrlEncode(std::string_view bytes);
// nullopt on any character outside the URL-safe alphabet or a length that cannot occur.
std::optional<std::string> base64UrlDecode(std::string_view text);

// AES-256 on each 16-byte block of `data` (a multiple of 16 bytes) with a 32-byte key: a keyed
// permutation, deterministic so the result can be looked up, and reversible so it can be re-keyed.
std::string aes256EncryptBlocks(std::string_view key, std::string_view data);
std::string aes256DecryptBlocks(std::string_view key, std::string_view data);

// AES-256-GCM with a random nonce: nonce, ciphertext and tag. open() gives nullopt when the key
// is wrong or the bytes were changed.
std::string sealWithKey(std::string_view key, std::string_view plaintext);
std::optional<std::string> openWithKey(std::string_view key, std::string_view sealed);

// Compares in time that depends only on the length, so a forged MAC leaks nothing.
bool constantTimeEqual(std::string_view a, std::string_view b);

}  // namespace bp::server
