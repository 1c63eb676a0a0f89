// The protected-blob reader on arbitrary stored bytes, with a fixed key standing in for the
// user's: it must never crash, never hand back plaintext for an altered protected blob, and
// read back exactly what it sealed.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/protect/sealed_box.hpp"
#include "store/protected_blob.hpp"

namespace {

namespace protect = kx::platform::protect;

void check(bool holds) {
    if (!holds) std::abort();
}

const protect::MasterKey& fixed_key() {
    static const protect::MasterKey key = [] {
        check(protect::crypto_ready());
        return protect::MasterKey::random();
    }();
    return key;
}

kx::Result<std::string> unseal(std::string_view sealed) {
    if (auto plain = protect::open(fixed_key(), sealed)) return std::move(*plain);
    return kx::fail("no key opens it");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);

    auto read = kx::store::read_blob(bytes, unseal);
    if (bytes.starts_with(kx::store::kBlobHeader)) {
        // Random bytes after the header never pass the authentication tag.
        check(!read.ok() && read.error() == kx::store::kDecryptFailed);
    } else if (!bytes.empty() && bytes.front() == '{') {
        check(read.ok() && *read == bytes);
    } else {
        check(!read.ok() && read.error() == kx::store::kNotASnapshot);
    }

    std::string blob = std::string(kx::store::kBlobHeader) + protect::seal(fixed_key(), bytes);
    auto back = kx::store::read_blob(blob, unseal);
    check(back.ok() && *back == bytes);
    if (size > 0) {
        // Flip one bit chosen by the input: the blob must now fail, not fall back.
        const std::size_t at = data[0] % blob.size();
        blob[at] = static_cast<char>(blob[at] ^ (1u << (data[size - 1] % 8)));
        auto altered = kx::store::read_blob(blob, unseal);
        check(!altered.ok());
    }
    return 0;
}
