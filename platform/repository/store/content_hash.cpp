/*
 * Computes the SHA-256 content hash of stored files through OpenSSL's EVP interface. Sha256 owns
 * its EVP context behind a private Context, adds bytes in any number of pieces and finishes once
 * with result. HashOfFile feeds it a whole file read in 1 MiB pieces by position, counting the
 * bytes it reads. Every OpenSSL failure and read failure becomes a StoreError of kind Io.
 */
#include "content_hash.h"

#include "store_error.h"

#include <openssl/evp.h>

#include <cerrno>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace repository
{

struct Sha256::Context {
    // EVP_MD_CTX_new may give null, which the constructor checks before using it.
    EVP_MD_CTX* md = EVP_MD_CTX_new();
    ~Context() { EVP_MD_CTX_free(md); }
};

Sha256::Sha256() : context_(std::make_unique<Context>())
{
    if (!context_->md || EVP_DigestInit_ex(context_->md, EVP_sha256(), nullptr) != 1)
        throw StoreError(Failure::Io, "The content hash cannot be computed.");
}

Sha256::~Sha256() = default;

void Sha256::add(const void* data, size_t size)
{
    if (EVP_DigestUpdate(context_->md, data, size) != 1)
        throw StoreError(Failure::Io, "The content hash cannot be computed.");
}

ContentHash Sha256::result()
{
    ContentHash hash{};
    unsigned int length = 0;
    // The digest must be exactly 32 bytes long to fill ContentHash.
    if (EVP_DigestFinal_ex(context_->md, hash.data(), &length) != 1 || length != hash.size())
        throw StoreError(Failure::Io, "The content hash cannot be computed.");
    return hash;
}

ContentHash HashOfFile(int fd, uint64_t& size)
{
    Sha256 hash;
    std::vector<std::byte> buffer(1 << 20);
    size = 0;
    for (;;) {
        // Reading at the count read so far leaves the descriptor's offset alone. A 2.5 MiB file
        // takes reads of 1, 1 and 0.5 MiB, then one of 0, and size ends at 2621440.
        const ssize_t got = ::pread(fd, buffer.data(), buffer.size(), off_t(size));
        if (got == 0)
            return hash.result();
        if (got < 0) {
            // An interrupted read is retried at the same position.
            if (errno == EINTR)
                continue;
            throw StoreError(Failure::Io,
                             std::string("Cannot read a stored file: ") + std::strerror(errno) + ".");
        }
        hash.add(buffer.data(), size_t(got));
        size += uint64_t(got);
    }
}

} // namespace repository
