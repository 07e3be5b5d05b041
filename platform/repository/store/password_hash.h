// Account passwords are kept only as a salted, slow hash (PBKDF2 with SHA-256, OpenSSL).
#pragma once

#include <string>
#include <vector>

namespace repository
{

struct PasswordHash {
    std::vector<unsigned char> salt;
    std::vector<unsigned char> hash;
    int iterations = 0;
};

PasswordHash HashPassword(const std::string& password);
// Compares in time that does not depend on where the hashes differ.
bool PasswordMatches(const std::string& password, const PasswordHash& stored);

} // namespace repository
