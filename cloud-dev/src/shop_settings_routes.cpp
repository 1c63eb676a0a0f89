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

constexpr const char* kSecretMask = "********";
constexpr const char* kTerminalKeys[] = {"merchantKey", "bridgeApiKey"};

// The card machine's configuration as changed: the change laid over the stored one, so a field it
// leaves out stays and a field it sends as null is cleared. A key sent as the mask, empty, null or
// not at all keeps the stored one, so the page never needs to read a key back.
Json merged_terminal(const Json& stored, const Json& change) {
    Json merged = stored.is_object() ? stored : Json::object();
    for (const auto& [key, value] : change.items()) {
        if (value.is_null()) merged.erase(key);
        else merged[key] = value;
    }
    for (const char* key : kTerminalKeys) {
        const Json& sent = member(change, key);
        const bool keep = sent.is_null() || (sent.is_string() && (trim(sent.get<std::string>()).empty() ||
                                                                  sent.get<std::string>() == kSecretMask));
        if (keep) {
            if (member(stored, key).is_string()) merged[key] = stored[key];
            else merged.erase(key);
        }
    }
    return merged;
}

// One kind's invoice block and numbering; the kind's own keys keep tax and retail apart.
void apply_kind_settings(Json& shop, const Json& body, bool retail) {
    const Json& invoice = member(body, "invoice");
    if (!invoice.is_null() && !invoice.is_object()) throw ApiFailure{400, "VALIDATION_ERROR", "invoice must be an object"};
    const char* block = retail ? "retailInvoice" : "taxInvoice";
    if (invoice.is_object()) {
        Json next = member(shop, block).is_object() ? shop[block] : Json::object();
        for (const auto& [key, value] : invoice.items()) {
            if (key == "paymentTerminal" && value.is_object())
                next[key] = merged_terminal(member(member(shop, block), "paymentTerminal"), value);
            else
                next[key] = value;
        }
        shop[block] = std::move(next);
    }
    const std::string prefix = retail ? "retail" : "tax";
    const std::pair<const char*, const char*> kinded[] = {{"billNumberScheme", "BillNumberScheme"},
                                                          {"billNumberScope", "BillNumberScope"},
                                                          {"billNumberCustomFormat", "BillNumberCustomFormat"},
                                                          {"continuousReset", "ContinuousReset"}};
    for (const auto& [field, suffix] : kinded)
        if (body.contains(field)) shop[prefix + suffix] = body[field];
    for (const char* field : {"defaultUpiQrLabel", "largeUpiQrOnReceipt", "defaultInvoiceBillingView", "billCashierCode",
                              "invoiceAdminPolicy"})
        if (body.contains(field)) shop[field] = body[field];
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
    apply_kind_settings(settings["shop"], body, call.params.at(0) == "retail-invoices");
    call.db().run("UPDATE organizations SET settings = ? WHERE id = ?", {settings.dump(), org.org_id});
    tx.commit();
    return Reply::data({{"settings", settings_without_secrets(settings)}});
}

}  // namespace

void add_shop_settings_routes(Router& router) {
    router.add("PATCH", "/api/v1/shop/(tax-invoices|retail-invoices)/settings", patch_invoice_settings);
}

}  // namespace kx::cloud::shop
