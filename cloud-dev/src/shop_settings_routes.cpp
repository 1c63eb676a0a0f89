// The invoice settings of each kind of bill. The shop's printers are one record for every PC of
// the organisation; each PC keeps its own printer names apart, on the device.
#include "shop_records.hpp"

namespace kx::cloud::shop {

namespace {

constexpr const char* kPrinterSides[] = {"receipt", "label"};

Json organization_settings(Call& call, const std::string& org_id) {
    auto row = call.db().row("SELECT settings FROM organizations WHERE id = ?", {org_id});
    auto settings = Json::parse(row ? row->text(0) : "{}", nullptr, false);
    return settings.is_object() ? settings : Json::object();
}

// A side named in the change is the stored side with the change's fields over it; a side the
// change leaves out stays as stored. The pages normalise each field when they read it.
Json merged_printers(const Json& stored, const Json& change) {
    Json merged = stored.is_object() ? stored : Json::object();
    for (const char* side : kPrinterSides) {
        const Json& patch = member(change, side);
        if (!patch.is_object()) continue;
        Json current = member(merged, side).is_object() ? merged[side] : Json::object();
        for (const auto& [key, value] : patch.items()) current[key] = value;
        merged[side] = std::move(current);
    }
    return merged;
}

Reply patch_invoice_settings(Call& call) {
    const OrgContext org = require_organization(call);
    // Changing the shop's settings is the owner's ("org.manage").
    if (org.role != "OWNER") throw ApiFailure{403, "FORBIDDEN", "You do not have permission to do this"};
    const Json& body = call.body();
    if (!body.is_object()) throw ApiFailure{400, "VALIDATION_ERROR", "Send the settings as a JSON object"};
    const Json& printers = member(body, "printers");
    if (!printers.is_null()) {
        if (!printers.is_object()) throw ApiFailure{400, "VALIDATION_ERROR", "printers must be an object"};
        for (const char* side : kPrinterSides) {
            const Json& value = member(printers, side);
            if (!value.is_null() && !value.is_object())
                throw ApiFailure{400, "VALIDATION_ERROR", std::string("printers.") + side + " must be an object"};
        }
    }
    Transaction tx(call.db());
    Json settings = organization_settings(call, org.org_id);
    if (!settings["shop"].is_object()) settings["shop"] = Json::object();
    if (printers.is_object()) settings["shop"]["printers"] = merged_printers(member(settings["shop"], "printers"), printers);
    call.db().run("UPDATE organizations SET settings = ? WHERE id = ?", {settings.dump(), org.org_id});
    tx.commit();
    return Reply::data({{"settings", settings}});
}

}  // namespace

void add_shop_settings_routes(Router& router) {
    router.add("PATCH", "/api/v1/shop/(tax-invoices|retail-invoices)/settings", patch_invoice_settings);
}

}  // namespace kx::cloud::shop
