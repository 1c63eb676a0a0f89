#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "accounts.hpp"
#include "service.hpp"
#include "sqlite.hpp"

namespace kx::cloud::shop {

// Projects, their expenses, vendors, partners and client invoices, and the work orders read
// from uploaded documents.
void add_shop_project_routes(Router& router);
// What the dashboard adds up of one project: whether it is still active, its spend and what was
// invoiced to the client, in paise.
struct ProjectFigures {
    bool active = true;
    int64_t spent_paise = 0;
    int64_t invoiced_paise = 0;
};
ProjectFigures project_figures(Database& db, const std::string& org_id, const std::string& project_id);
// A project of a tool that works on one project (bill of quantities, design stages): 404 unless it
// belongs to the caller's organisation and the caller sees it, as the project's own pages do
// (owners and accountants every project, partners and viewers the ones they were approved for).
void require_visible_project(Database& db, const OrgContext& org, const std::string& project_id);
// The demo organisation's projects ("projectDemo" of its seed).
void seed_project_demo(Database& db, const std::string& org_id, const nlohmann::json& org_seed, int64_t now_ms);

}  // namespace kx::cloud::shop
