// kx-update-sign keygen SECRET-KEY-FILE
// kx-update-sign sign SECRET-KEY-FILE BUILD-FILE
//
// Release tooling for the update facility. "keygen" writes a new Ed25519 secret key (Base64)
// to SECRET-KEY-FILE, readable by its owner only, and prints the public key that a build carries
// as its update public key. "sign" prints the Base64 signature of BUILD-FILE that the update
// server hands out beside the build.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <sodium.h>

namespace {

int usage() {
    std::fprintf(stderr, "usage: kx-update-sign keygen SECRET-KEY-FILE\n       kx-update-sign sign SECRET-KEY-FILE BUILD-FILE\n");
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

int sign(const char* secret_path, const char* build_path) {
    std::vector<unsigned char> secret_text;
    std::vector<unsigned char> build;
    if (!read_file(secret_path, secret_text)) {
        std::perror(secret_path);
        return 1;
    }
    if (!read_file(build_path, build)) {
        std::perror(build_path);
        return 1;
    }
    unsigned char secret_key[crypto_sign_SECRETKEYBYTES];
    std::size_t length = 0;
    const char* end = nullptr;
    int decoded = sodium_base642bin(secret_key, sizeof secret_key, reinterpret_cast<const char*>(secret_text.data()),
                                    secret_text.size(), " \t\r\n", &length, &end, sodium_base64_VARIANT_ORIGINAL);
    sodium_memzero(secret_text.data(), secret_text.size());
    if (decoded != 0 || length != sizeof secret_key) {
        std::fprintf(stderr, "%s: not an update secret key\n", secret_path);
        return 1;
    }
    unsigned char signature[crypto_sign_BYTES];
    crypto_sign_detached(signature, nullptr, build.data(), build.size(), secret_key);
    sodium_memzero(secret_key, sizeof secret_key);
    std::printf("%s\n", to_base64(signature, sizeof signature).c_str());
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
    return usage();
}
