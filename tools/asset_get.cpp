// asset-get [--body] URL
//
// Answers one address of the shell's local origin exactly as the shell would and prints three
// lines: the content type, the Content-Security-Policy header ("-" when none is sent), and the
// body's byte count and SHA-256 in hex. With --body it writes the body itself instead.
#include <cstdio>
#include <string>

#include <openssl/evp.h>

#include "bundle/asset_store.hpp"

namespace {

int usage() {
    std::fprintf(stderr, "usage: asset-get [--body] URL\n");
    return 2;
}

std::string sha256_hex(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int len = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &len, EVP_sha256(), nullptr);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < len; ++i) {
        out.push_back(kHex[digest[i] >> 4]);
        out.push_back(kHex[digest[i] & 15]);
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    bool body_only = false;
    int i = 1;
    if (i < argc && std::string(argv[i]) == "--body") {
        body_only = true;
        ++i;
    }
    if (i + 1 != argc) return usage();

    const auto store = kx::bundle::make_asset_store();
    const kx::bundle::AssetAnswer answer = store->answer(argv[i]);
    if (body_only) {
        return std::fwrite(answer.body.data(), 1, answer.body.size(), stdout) == answer.body.size() ? 0 : 1;
    }
    std::string policy = "-";
    for (const auto& [name, value] : answer.headers)
        if (name == "Content-Security-Policy") policy = value;
    std::printf("%s\n%s\n%zu %s\n", answer.content_type.c_str(), policy.c_str(), answer.body.size(),
                sha256_hex(answer.body).c_str());
    return 0;
}
