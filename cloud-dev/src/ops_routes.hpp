#pragma once
// The operator console's calls under /api/v1/ops/: only platform administrators may make them,
// and every write and every refused attempt is kept in the operators' audit trail.
#include <cstdint>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "service.hpp"

namespace kx::cloud {

// Refuses (403 "This organization is suspended.") the members of a suspended organisation.
void refuse_if_suspended(Database& db, const std::string& org_id);

// The names the operators gave an organisation's WhatsApp sender, once they have set one up.
struct WhatsAppSenderNames {
    std::string template_name;
    std::optional<std::string> display_label;
};
std::optional<WhatsAppSenderNames> whatsapp_sender_names(Database& db, const std::string& org_id);

// The demo's past operator actions: {actorEmail, orgId, action, outcome, minutesAgo}.
void seed_ops_audit(Database& db, const nlohmann::json& entries, int64_t now_ms);

// Every route added here checks the platform-administrator right before its handler runs.
void add_ops_routes(Router& router);

}  // namespace kx::cloud
