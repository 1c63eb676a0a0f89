#pragma once

#include <filesystem>
#include <string>

#include "core/result.hpp"

namespace kx::cloud {

struct CertificateFiles {
    std::filesystem::path certificate;  // PEM, readable by the test harnesses and the shell
    std::filesystem::path private_key;  // PEM, mode 0600
};

// Makes sure DIR/tls holds a self-signed certificate whose subject alternative names cover the
// listen host (and the usual loopback names), creating a new key and certificate when they are
// missing or do not cover it.
Result<CertificateFiles> ensure_certificate(const std::filesystem::path& data_dir, const std::string& listen_host);

}  // namespace kx::cloud
