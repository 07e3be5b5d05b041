// The content hash the store keeps of each stored file (SHA-256), so that a file swapped for
// another, cut short or added to is told from the document that was stored.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace repository
{

using ContentHash = std::array<unsigned char, 32>;

class Sha256
{
  public:
    Sha256();
    Sha256(const Sha256&) = delete;
    Sha256& operator=(const Sha256&) = delete;
    ~Sha256();
    void add(const void* data, size_t size);
    ContentHash result();

  private:
    struct Context;
    std::unique_ptr<Context> context_;
};

// The hash of the whole of an open regular file, read from its start (the descriptor's offset
// is neither used nor moved), and in `size` the number of bytes read.
ContentHash HashOfFile(int fd, uint64_t& size);

} // namespace repository
