// kx-update-sign keygen SECRET-KEY-FILE
// kx-update-sign sign SECRET-KEY-FILE BUILD-FILE
// kx-update-sign offer SECRET-KEY-FILE BUILD-FILE VERSION TARGET ARCH URL [NOTES]
//
// Release tooling for the update facility. "keygen" writes a new Ed25519 secret key (Base64)
// to SECRET-KEY-FILE, readable by its owner only, and prints the public key that a build carries
// as its update public key. "sign" prints the Base64 signature of BUILD-FILE that the update
// server hands out beside the build. "offer" prints the whole answer the update server gives
// for that build: version, address, the build's signature, and the signed release manifest
// that binds the version, the system and processor it is for and the build's SHA-256.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <sodium.h>

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: kx-update-sign keygen SECRET-KEY-FILE\n"
                 "       kx-update-sign sign SECRET-KEY-FILE BUILD-FILE\n"
                 "       kx-update-sign offer SECRET-KEY-FILE BUILD-FILE VERSION TARGET ARCH URL [NOTES]\n");
    return 2;
}

std::string to_base64(const unsigned char* data, std::size_t size) {
    std::string out(sodium_base64_ENCODED_LEN(size, sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(out.data(), out.size(), data, size, sodium_base64_VARIANT_ORIGINAL);
    out.resize(out.size() - 1);  // the terminating zero
    return out;
}

bool read_file(const char* path, std::vector<unsigned char>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

int keygen(const char* secret_path) {
    unsigned char public_key[crypto_sign_PUBLICKEYBYTES];
    unsigned char secret_key[crypto_sign_SECRETKEYBYTES];
    crypto_sign_keypair(public_key, secret_key);
    std::string secret = to_base64(secret_key, sizeof secret_key) + "\n";
    sodium_memzero(secret_key, sizeof secret_key);
    int fd = ::open(secret_path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        std::perror(secret_path);
        return 1;
    }
    bool written = ::write(fd, secret.data(), secret.size()) == static_cast<ssize_t>(secret.size());
    sodium_memzero(secret.data(), secret.size());
    if (::close(fd) != 0 || !written) {
        std::perror(secret_path);
        return 1;
    }
    std::printf("%s\n", to_base64(public_key, sizeof public_key).c_str());
    return 0;
}

bool read_secret_key(const char* secret_path, unsigned char (&secret_key)[crypto_sign_SECRETKEYBYTES]) {
    std::vector<unsigned char> secret_text;
    if (!read_file(secret_path, secret_text)) {
        std::perror(secret_path);
        return false;
    }
    std::size_t length = 0;
    const char* end = nullptr;
    int decoded = sodium_base642bin(secret_key, crypto_sign_SECRETKEYBYTES,
                                    reinterpret_cast<const char*>(secret_text.data()), secret_text.size(), " \t\r\n",
                                    &length, &end, sodium_base64_VARIANT_ORIGINAL);
    sodium_memzero(secret_text.data(), secret_text.size());
    if (decoded != 0 || length != crypto_sign_SECRETKEYBYTES) {
        std::fprintf(stderr, "%s: not an update secret key\n", secret_path);
        return false;
    }
    return true;
}

std::string signature_of(const unsigned char* data, std::size_t size, const unsigned char* secret_key) {
    unsigned char signature[crypto_sign_BYTES];
    crypto_sign_detached(signature, nullptr, data, size, secret_key);
    return to_base64(signature, sizeof signature);
}

int sign(const char* secret_path, const char* build_path) {
    std::vector<unsigned char> build;
    if (!read_file(build_path, build)) {
        std::perror(build_path);
        return 1;
    }
    unsigned char secret_key[crypto_sign_SECRETKEYBYTES];
    if (!read_secret_key(secret_path, secret_key)) return 1;
    const std::string signature = signature_of(build.data(), build.size(), secret_key);
    sodium_memzero(secret_key, sizeof secret_key);
    std::printf("%s\n", signature.c_str());
    return 0;
}

int offer(char** argv, int argc) {
    const char* secret_path = argv[2];
    const char* build_path = argv[3];
    std::vector<unsigned char> build;
    if (!read_file(build_path, build)) {
        std::perror(build_path);
        return 1;
    }
    unsigned char digest[crypto_hash_sha256_BYTES];
    crypto_hash_sha256(digest, build.data(), build.size());
    char hex[crypto_hash_sha256_BYTES * 2 + 1];
    sodium_bin2hex(hex, sizeof hex, digest, sizeof digest);
    // Keys in a fixed order; the shell reads the text exactly as it was signed.
    const std::string manifest =
        nlohmann::json{{"arch", argv[6]}, {"sha256", hex}, {"target", argv[5]}, {"version", argv[4]}}.dump();

    unsigned char secret_key[crypto_sign_SECRETKEYBYTES];
    if (!read_secret_key(secret_path, secret_key)) return 1;
    nlohmann::json answer = {
        {"version", argv[4]},
        {"url", argv[7]},
        {"signature", signature_of(build.data(), build.size(), secret_key)},
        {"manifest", manifest},
        {"manifestSignature",
         signature_of(reinterpret_cast<const unsigned char*>(manifest.data()), manifest.size(), secret_key)},
    };
    sodium_memzero(secret_key, sizeof secret_key);
    if (argc == 9) answer["notes"] = argv[8];
    std::printf("%s\n", answer.dump().c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (sodium_init() < 0) {
        std::fprintf(stderr, "kx-update-sign: the crypto library did not start\n");
        return 1;
    }
    if (argc == 3 && std::string(argv[1]) == "keygen") return keygen(argv[2]);
    if (argc == 4 && std::string(argv[1]) == "sign") return sign(argv[2], argv[3]);
    if ((argc == 8 || argc == 9) && std::string(argv[1]) == "offer") return offer(argv, argc);
    return usage();
}
