// Thin wrappers over OpenSSL's one-shot digests and ciphers and the getrandom system call.
#include "server/core/crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/sha.h>
#include <sys/random.h>

#include <cerrno>
#include <memory>
#include <stdexcept>

namespace bp::server {

// Wraps OpenSSL and getrandom so that callers pass and receive byte strings. Digests and MACs come
// back as raw bytes, which toHex or base64UrlEncode can turn into text. There are two ways to
// encrypt: deterministic AES blocks, where equal input gives equal output, and sealWithKey, which
// draws a new nonce from secureRandomBytes on each call and is undone by openWithKey. Wrong key
// sizes and library failures throw, except in openWithKey, which answers nullopt for any of them.
std::string sha256(std::string_view data) {
    std::string out(SHA256_DIGEST_LENGTH, '\0');
    SHA256(reinterpret_cast<const unsigned char*>(data.data()), data.size(), reinterpret_cast<unsigned char*>(out.data()));
    return out;
}

std::string hmacSha256(std::string_view key, std::string_view message) {
    // Sized for the largest digest OpenSSL has; HMAC reports the real length, 32 for SHA-256, and
    // the string is cut to it.
    std::string out(EVP_MAX_MD_SIZE, '\0');
    unsigned int length = 0;
    HMAC(EVP_sha256(), key.data(), static_cast<int>(key.size()), reinterpret_cast<const unsigned char*>(message.data()),
         message.size(), reinterpret_cast<unsigned char*>(out.data()), &length);
    out.resize(length);
    return out;
}

namespace {

constexpr std::size_t kAesKeyBytes = 32;
// The nonce length is GCM's default in OpenSSL, so neither sealing nor opening sets it. Changing
// it would need an extra control call in both, and would make stored sealed values unreadable.
constexpr std::size_t kGcmNonceBytes = 12;
constexpr std::size_t kGcmTagBytes = 16;

// Frees the context on every way out, including the throws.
struct CipherDeleter {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using CipherContext = std::unique_ptr<EVP_CIPHER_CTX, CipherDeleter>;

const unsigned char* bytes(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }
unsigned char* bytes(std::string& text) { return reinterpret_cast<unsigned char*>(text.data()); }

// Shared by both directions. ECB treats each 16-byte block on its own, so equal blocks give equal
// output and no nonce is involved.
std::string aes256Blocks(std::string_view key, std::string_view data, bool encrypt) {
    if (key.size() != kAesKeyBytes || data.size() % 16 != 0) throw std::invalid_argument("AES-256 blocks: bad key or length");
    CipherContext context(EVP_CIPHER_CTX_new());
    // One spare block of room for the cipher calls; the resize at the end cuts the result back to
    // what was written.
    std::string out(data.size() + 16, '\0');
    int written = 0;
    int last = 0;
    // Padding must be off before the update: with it on, encryption would add a block and
    // decryption would expect one. With it off, the output is as long as the input.
    if (!context || EVP_CipherInit_ex(context.get(), EVP_aes_256_ecb(), nullptr, bytes(key), nullptr, encrypt ? 1 : 0) != 1 ||
        EVP_CIPHER_CTX_set_padding(context.get(), 0) != 1 ||
        EVP_CipherUpdate(context.get(), bytes(out), &written, bytes(data), static_cast<int>(data.size())) != 1 ||
        EVP_CipherFinal_ex(context.get(), bytes(out) + written, &last) != 1)
        throw std::runtime_error("AES-256 failed");
    out.resize(static_cast<std::size_t>(written + last));
    return out;
}

}  // namespace

std::string aes256EncryptBlocks(std::string_view key, std::string_view data) { return aes256Blocks(key, data, true); }

std::string aes256DecryptBlocks(std::string_view key, std::string_view data) { return aes256Blocks(key, data, false); }

std::string sealWithKey(std::string_view key, std::string_view plaintext) {
    if (key.size() != kAesKeyBytes) throw std::invalid_argument("AES-256-GCM: bad key");
    const std::string nonce = secureRandomBytes(kGcmNonceBytes);
    // Lays out nonce, ciphertext and tag in one string: 5 bytes of plaintext give 12 + 5 + 16 = 33
    // bytes.
    std::string out = nonce + std::string(plaintext.size() + kGcmTagBytes, '\0');
    CipherContext context(EVP_CIPHER_CTX_new());
    int written = 0;
    int last = 0;
    unsigned char* cipher = bytes(out) + kGcmNonceBytes;
    if (!context || EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, bytes(key), bytes(nonce)) != 1 ||
        EVP_EncryptUpdate(context.get(), cipher, &written, bytes(plaintext), static_cast<int>(plaintext.size())) != 1 ||
        EVP_EncryptFinal_ex(context.get(), cipher + written, &last) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, kGcmTagBytes, cipher + plaintext.size()) != 1)
        throw std::runtime_error("AES-256-GCM failed");
    return out;
}

// Splits the layout made by sealWithKey. The shortest valid input is 28 bytes, an empty plaintext;
// the size check also keeps the subtractions below from wrapping.
std::optional<std::string> openWithKey(std::string_view key, std::string_view sealed) {
    if (key.size() != kAesKeyBytes || sealed.size() < kGcmNonceBytes + kGcmTagBytes) return std::nullopt;
    const std::string_view nonce = sealed.substr(0, kGcmNonceBytes);
    const std::string_view cipher = sealed.substr(kGcmNonceBytes, sealed.size() - kGcmNonceBytes - kGcmTagBytes);
    std::string tag(sealed.substr(sealed.size() - kGcmTagBytes));
    std::string out(cipher.size(), '\0');
    CipherContext context(EVP_CIPHER_CTX_new());
    int written = 0;
    int last = 0;
    // The tag has to be set before the final step, which is what compares it. Until that step
    // succeeds the bytes in `out` are unauthenticated, so a failure discards them.
    if (!context || EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, bytes(key), bytes(nonce)) != 1 ||
        EVP_DecryptUpdate(context.get(), bytes(out), &written, bytes(cipher), static_cast<int>(cipher.size())) != 1 ||
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, kGcmTagBytes, bytes(tag)) != 1 ||
        EVP_DecryptFinal_ex(context.get(), bytes(out) + written, &last) != 1)
        return std::nullopt;
    return out;
}

// getrandom may deliver fewer bytes than asked or be interrupted by a signal, so the loop
// continues from `filled` until the string is complete.
std::string secureRandomBytes(std::size_t count) {
    std::string out(count, '\0');
    std::size_t filled = 0;
    while (filled < count) {
        const ssize_t got = getrandom(out.data() + filled, count - filled, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            throw std::runtime_error("the secure random source failed");
        }
        filled += static_cast<std::size_t>(got);
    }
    return out;
}

std::string toHex(std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    // Reading as unsigned char keeps bytes from 0x80 up from becoming negative indexes; 0xAF gives
    // "af".
    for (const unsigned char c : bytes) {
        out.push_back(kDigits[c >> 4]);
        out.push_back(kDigits[c & 15]);
    }
    return out;
}

namespace {
constexpr char kBase64Url[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// The inverse of the table above, with -1 for any other character, '=' included.
int base64UrlValue(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '-') return 62;
    if (c == '_') return 63;
    return -1;
}
}  // namespace

// Writes no '=' padding: a last group of one byte becomes two characters and one of two bytes
// becomes three. The single byte 0xFF gives indexes 63 and 48, "_w".
std::string base64UrlEncode(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8 |
                           static_cast<unsigned char>(bytes[i + 2]);
        out += {kBase64Url[v >> 18], kBase64Url[(v >> 12) & 63], kBase64Url[(v >> 6) & 63], kBase64Url[v & 63]};
    }
    const std::size_t rest = bytes.size() - i;
    if (rest == 1) {
        const unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        out += {kBase64Url[v >> 18], kBase64Url[(v >> 12) & 63]};
    } else if (rest == 2) {
        const unsigned v = static_cast<unsigned char>(bytes[i]) << 16 | static_cast<unsigned char>(bytes[i + 1]) << 8;
        out += {kBase64Url[v >> 18], kBase64Url[(v >> 12) & 63], kBase64Url[(v >> 6) & 63]};
    }
    return out;
}

std::optional<std::string> base64UrlDecode(std::string_view text) {
    // One character left over carries 6 bits, too few for a byte, so no encoding has such a
    // length.
    if (text.size() % 4 == 1) return std::nullopt;
    std::string out;
    out.reserve(text.size() * 3 / 4);
    unsigned buffer = 0;
    int bits = 0;
    for (const char c : text) {
        const int v = base64UrlValue(c);
        if (v < 0) return std::nullopt;
        // Older bits may shift out of the top; only the lowest `bits` bits are still needed. For
        // "_w" the buffer reaches 4080 with 12 bits, gives 4080 >> 4 = 255, and leaves four zero
        // bits. "_x" would leave 0001 and is refused below.
        buffer = (buffer << 6) | static_cast<unsigned>(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((buffer >> bits) & 0xFF));
        }
    }
    // Left-over bits must be zero, so every byte string has exactly one encoding.
    if ((buffer & ((1u << bits) - 1)) != 0) return std::nullopt;
    return out;
}

// The size test comes first, so the comparison never reads past the shorter input.
bool constantTimeEqual(std::string_view a, std::string_view b) {
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace bp::server
