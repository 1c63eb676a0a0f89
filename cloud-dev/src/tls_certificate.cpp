/*
 * Provides the service with a self-signed TLS certificate and its key, kept on disk and reused
 * between starts. ensure_certificate works out the names clients may connect to and keeps the
 * existing pair if the key file exists and the certificate is unexpired and valid for each name.
 * Otherwise create_certificate generates a key, builds and signs a certificate, and stores both
 * through write_pem. Failures come back as error results, while OpenSSL objects are held in
 * unique_ptrs so that early returns free them.
 */
#include "tls_certificate.hpp"

#include "files.hpp"

#include <cstdio>
#include <functional>
#include <memory>
#include <set>
#include <system_error>

#include <arpa/inet.h>
#include <sys/stat.h>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <sodium.h>

namespace kx::cloud {

namespace {

// unique_ptr does not call its deleter on a null pointer, so a failed fopen never reaches fclose.
struct FileCloser {
    void operator()(FILE* f) const { std::fclose(f); }
};
struct KeyFree {
    void operator()(EVP_PKEY* k) const { EVP_PKEY_free(k); }
};
struct CertFree {
    void operator()(X509* c) const { X509_free(c); }
};
struct ExtFree {
    void operator()(X509_EXTENSION* e) const { X509_EXTENSION_free(e); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;
using KeyPtr = std::unique_ptr<EVP_PKEY, KeyFree>;
using CertPtr = std::unique_ptr<X509, CertFree>;

// Decides between an IP and a DNS entry, both when checking a certificate and when creating one.
// The two must agree, or a new certificate would fail its own check at the next start. The buffer
// has the 16 bytes an IPv6 address needs; its contents are not used.
bool is_ip_address(const std::string& host) {
    unsigned char buf[16];
    return inet_pton(AF_INET, host.c_str(), buf) == 1 || inet_pton(AF_INET6, host.c_str(), buf) == 1;
}

std::set<std::string> wanted_names(const std::string& listen_host) {
    std::set<std::string> names{"127.0.0.2", "127.0.0.1", "localhost"};
    if (!listen_host.empty() && listen_host != "0.0.0.0") names.insert(listen_host);
    return names;
}

// Returns null both when the file cannot be opened and when it holds no readable PEM certificate;
// the caller then creates a new one.
CertPtr read_certificate(const std::filesystem::path& path) {
    FilePtr f(std::fopen(path.c_str(), "r"));
    if (!f) return nullptr;
    return CertPtr(PEM_read_X509(f.get(), nullptr, nullptr, nullptr));
}

bool covers(X509* cert, const std::set<std::string>& names) {
    // X509_cmp_current_time returns a negative value for a time that has passed and 0 on error, so
    // an expired certificate and an unreadable date are both rejected.
    if (X509_cmp_current_time(X509_get0_notAfter(cert)) <= 0) return false;
    for (const auto& name : names) {
        const int ok = is_ip_address(name) ? X509_check_ip_asc(cert, name.c_str(), 0)
                                           : X509_check_host(cert, name.c_str(), name.size(), 0, nullptr);
        // The check functions return 1 for a match, 0 for none and negative values for errors, so
        // comparing with 1 treats errors as "not covered".
        if (ok != 1) return false;
    }
    return true;
}

// The certificate is passed as both issuer and subject because it signs itself. The subject is
// also where the "hash" key identifier finds the public key, so X509_set_pubkey must come first.
// X509_add_ext stores a copy, which is why ext is still freed here.
bool add_extension(X509* cert, int nid, const std::string& value) {
    X509V3_CTX ctx;
    X509V3_set_ctx_nodb(&ctx);
    X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
    std::unique_ptr<X509_EXTENSION, ExtFree> ext(X509V3_EXT_conf_nid(nullptr, &ctx, nid, value.c_str()));
    return ext && X509_add_ext(cert, ext.get(), -1) == 1;
}

struct BioFree {
    void operator()(BIO* b) const { BIO_free(b); }
};

// Renders PEM into memory and writes it in one atomic step.
Status write_pem(const std::filesystem::path& path, mode_t mode, const std::function<bool(BIO*)>& write) {
    std::unique_ptr<BIO, BioFree> bio(BIO_new(BIO_s_mem()));
    if (!bio || !write(bio.get())) return fail("cannot encode " + path.string());
    char* data = nullptr;
    // The data pointer refers to memory owned by the BIO, so the bytes are copied into a string
    // while the BIO is alive.
    const long size = BIO_get_mem_data(bio.get(), &data);
    return write_file_atomically(path, std::string(data, static_cast<size_t>(size)), mode);
}

Status create_certificate(const CertificateFiles& files, const std::set<std::string>& names) {
    KeyPtr key(EVP_EC_gen("P-256"));
    if (!key) return fail("cannot create a TLS key");
    CertPtr cert(X509_new());
    if (!cert) return fail("cannot create a TLS certificate");

    // Versions count from zero: 2 means X.509 v3, the version that allows extensions.
    X509_set_version(cert.get(), 2);
    unsigned char serial_bytes[16];
    randombytes_buf(serial_bytes, sizeof serial_bytes);
    // Clearing the top bit keeps the serial within 127 bits, so its DER form needs no extra
    // leading zero byte to stay positive.
    serial_bytes[0] &= 0x7f;
    BIGNUM* serial = BN_bin2bn(serial_bytes, sizeof serial_bytes, nullptr);
    BN_to_ASN1_INTEGER(serial, X509_get_serialNumber(cert.get()));
    BN_free(serial);
    // Validity starts an hour in the past, so a client whose clock runs slightly behind still
    // accepts it. It ends 825 days (71,280,000 seconds) from now.
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -3600);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 60L * 60 * 24 * 825);
    X509_set_pubkey(cert.get(), key.get());

    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "O", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("Kalvendrix local cloud"),
                               -1, -1, 0);
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.2"), -1, -1,
                               0);
    // Using the subject as issuer is what makes the certificate self-issued.
    X509_set_issuer_name(cert.get(), name);

    std::string san;
    for (const auto& n : names) {
        if (!san.empty()) san += ",";
        san += (is_ip_address(n) ? "IP:" : "DNS:") + n;
    }
    if (!add_extension(cert.get(), NID_subject_alt_name, san) ||
        !add_extension(cert.get(), NID_basic_constraints, "critical,CA:FALSE") ||
        !add_extension(cert.get(), NID_key_usage, "critical,digitalSignature") ||
        !add_extension(cert.get(), NID_ext_key_usage, "serverAuth") ||
        !add_extension(cert.get(), NID_subject_key_identifier, "hash"))
        return fail("cannot build the TLS certificate");
    // The signature covers the names, dates and extensions, so signing has to come after all of
    // them are set.
    if (X509_sign(cert.get(), key.get(), EVP_sha256()) == 0) return fail("cannot sign the TLS certificate");

    // The key is written first. If a first run stops between the two writes, no certificate exists
    // yet, so the next call starts again instead of using half a pair.
    auto written = write_pem(files.private_key, 0600, [&](BIO* b) {
        return PEM_write_bio_PrivateKey(b, key.get(), nullptr, nullptr, 0, nullptr, nullptr) == 1;
    });
    if (!written) return written;
    return write_pem(files.certificate, 0644, [&](BIO* b) { return PEM_write_bio_X509(b, cert.get()) == 1; });
}

}  // namespace

Result<CertificateFiles> ensure_certificate(const std::filesystem::path& data_dir, const std::string& listen_host) {
    // The directory gets mode 0755 so that other accounts can reach the certificate; the key is
    // protected by its own 0600 mode.
    const auto dir = data_dir / "tls";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) return fail("cannot create " + dir.string() + ": " + ec.message());
    ::chmod(dir.c_str(), 0755);

    CertificateFiles files{dir / "cert.pem", dir / "key.pem"};
    const auto names = wanted_names(listen_host);
    if (std::filesystem::exists(files.private_key)) {
        if (CertPtr existing = read_certificate(files.certificate); existing && covers(existing.get(), names))
            return files;
    }
    auto created = create_certificate(files, names);
    if (!created) return std::move(created).take_error();
    return files;
}

}  // namespace kx::cloud
