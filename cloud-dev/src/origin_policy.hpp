#pragma once

#include <string>
#include <vector>

#include "reply.hpp"

namespace kx::cloud {

// Which pages may call the service from a browser. The shell's own page origin calls across
// origins with credentials; the service's own origin is same-origin; any other origin is
// refused. A request without an Origin header is not from a page's script and passes.
class OriginPolicy {
public:
    OriginPolicy(std::string own_origin, std::string page_origin);

    enum class Verdict { NoOrigin, SameOrigin, CrossOriginAllowed, Refused };
    Verdict judge(const std::string& origin) const;

    // Headers a cross-origin answer carries so the page may read it.
    void add_answer_headers(const std::string& origin, Reply& reply) const;
    // The answer to an OPTIONS pre-flight.
    Reply preflight(const std::string& origin, const std::string& requested_method) const;

    static const std::vector<std::string>& allowed_headers();
    static const std::vector<std::string>& allowed_methods();

private:
    std::string m_own_origin;
    std::string m_page_origin;
};

}  // namespace kx::cloud
