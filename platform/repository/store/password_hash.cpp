/*
 * Derives 32-byte keys with PBKDF2-HMAC-SHA-256. HashPassword draws a fresh 16-byte salt and
 * hashes at the fixed count. PasswordMatches derives again with the stored salt and count, then
 * compares the result with the stored hash.
 */
#include "password_hash.h"

#include "store_error.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

namespace repository
{
namespace
{
constexpr int iterationCount = 200000;
constexpr size_t hashLength = 32;

std::vector<unsigned char> derive(const std::string& password, const std::vector<unsigned char>& salt,
                                  int iterations)
{
    std::vector<unsigned char> key(hashLength);
    if (PKCS5_PBKDF2_HMAC(password.data(), int(password.size()), salt.data(), int(salt.size()), iterations,
                          EVP_sha256(), int(key.size()), key.data()) != 1)
        throw StoreError(Failure::Io, "The password cannot be hashed.");
    return key;
}
} // namespace

PasswordHash HashPassword(const std::string& password)
{
    PasswordHash result;
    result.salt.resize(16);
    if (RAND_bytes(result.salt.data(), int(result.salt.size())) != 1)
        throw StoreError(Failure::Io, "No random salt is available.");
    result.iterations = iterationCount;
    result.hash = derive(password, result.salt, result.iterations);
    return result;
}

bool PasswordMatches(const std::string& password, const PasswordHash& stored)
{
    // A stored count of 0 or less falls back to the fixed count of 200000. The all-zero record
    // Authenticate uses for unknown users therefore costs the same work as a real one.
    const auto key =
        derive(password, stored.salt, stored.iterations > 0 ? stored.iterations : iterationCount);
    // A stored hash of another length never matches. The length check comes first because
    // CRYPTO_memcmp compares only key.size() bytes.
    return key.size() == stored.hash.size() && CRYPTO_memcmp(key.data(), stored.hash.data(), key.size()) == 0;
}

} // namespace repository
