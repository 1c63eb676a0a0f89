#pragma once

#include <string>

#include "service.hpp"

namespace kx::cloud {

// Mail the service would send. Nothing leaves the machine: each message is kept in the
// database (for tests) and written as a text file under DATA/mail (mode 0600), which stands in
// for the recipient's inbox.
void send_mail(Call& call, const std::string& to, const std::string& kind, const std::string& subject,
               const std::string& text, const std::string& link);

}  // namespace kx::cloud
