// Customers online: the list, one customer, the lookup at the counter, their engagement and
// membership, new and edited customers, and membership sales (a retail bill for the fee).
#include <algorithm>
#include <cmath>
#include <map>

#include "bill_pricing.hpp"
#include "checkout_benefits.hpp"
#include "secrets.hpp"
#include "shop_records.hpp"
#include "sync_docs.hpp"

namespace kx::cloud::shop {

namespace {

// The handlers check the caller's permission first, read JSON documents belonging to the caller's
// organisation, and answer with reshaped JSON. Reads of a membership go through engagement_of,
// which merges what is stored on the customer with the shop settings, and several then pass the
// result to with_checkout_balances. Writes go through apply_change: customers are changed by
// customer.upsert, and a membership sale is a sale.create followed by an upsert that carries the
// new membership state. membership_preview_of does no database work, so its caller must load the
// customer's engagement and the stock rows beforehand.
constexpr int64_t kDayMs = 86'400'000;

}  // namespace

// A missing organisation row is read as an empty object, and parsing is told not to throw, so
// broken settings text gives a discarded value that is not an object. Callers therefore receive an
// object in each case and can look inside it without checking.
Json shop_settings(Call& call, const std::string& org_id) {
    auto row = call.db().row("SELECT settings FROM organizations WHERE id = ?", {org_id});
    const auto settings = Json::parse(row ? row->text(0) : "{}", nullptr, false);
    return member(settings, "shop").is_object() ? member(settings, "shop") : Json::object();
}

// Only a JSON boolean true counts as enabled. A missing block, the number 1 or the string "true"
// reads as off.
bool enabled_in(const Json& settings, const char* block) {
    return member(member(member(settings, "engagement"), block), "enabled") == true;
}

// Turns the stored membership settings into the programme shown to clients. Without a membership
// block the answer holds just enabled false, and keys absent from the settings are left out rather
// than sent as null, so a client must allow for missing ones.
Json membership_program(const Json& settings) {
    const Json& membership = member(member(settings, "engagement"), "membership");
    if (!membership.is_object()) return {{"enabled", false}};
    Json program = {{"enabled", member(membership, "enabled") == true}};
    for (const auto& [paise, rupees] : {std::pair{"enrollFeePaise", "enrollFeeRupees"}, {"renewFeePaise", "renewFeeRupees"}})
        if (auto fee = field_number(membership, paise)) program[rupees] = *fee / 100;
    // The plans the counter offers on the bill, as the programme stores them.
    for (const char* tier : {"yearly", "lifetime"})
        for (const char* field : {"Enabled", "Name", "FeePaise", "DiscountKind", "DiscountValuePaise",
                                  "DiscountPercentBasisPoints", "DiscountStackMode", "BenefitScope", "BenefitScopeJson"}) {
            // Keys are joined from tier and field, so yearly and FeePaise read yearlyFeePaise.
            // These plan fees stay in paise, unlike the enrolment and renewal fees above, where
            // 49950 becomes 499.5 rupees.
            const std::string key = std::string(tier) + field;
            if (membership.contains(key)) program[key] = membership[key];
        }
    for (const char* key : {"allowRenewBeforeExpiry", "allowRenewAfterExpiry", "expiringSoonDays", "settingsJson"})
        if (membership.contains(key)) program[key] = membership[key];
    return program;
}

// The customer's engagement: what a membership sale wrote, else the empty one.
Json engagement_of(const Json& customer, const Json& settings) {
    // The shop switches are read first because both outcomes need them: they are combined with the
    // stored flags when an engagement exists, and stand alone in the empty one.
    const bool loyalty_on = enabled_in(settings, "loyalty");
    const bool wallet_on = enabled_in(settings, "wallet");
    const Json& stored = member(customer, "offlineEngagement");
    if (stored.is_object() && member(stored, "membership").is_object()) {
        Json out = stored;
        // The key is added as null so that the rules field is present in the result even for a
        // membership stored without one.
        if (!out["membership"].contains("rulesSnapshot")) out["membership"]["rulesSnapshot"] = nullptr;
        Json loyalty = member(stored, "loyalty").is_object() ? stored["loyalty"] : Json::object();
        Json wallet = member(stored, "wallet").is_object() ? stored["wallet"] : Json::object();
        // Either side can switch the feature on. A customer whose stored block says enabled keeps
        // it after the shop setting is turned off, and a shop that turns it on reaches customers
        // with older stored blocks.
        loyalty["enabled"] = loyalty_on || member(loyalty, "enabled") == true;
        wallet["enabled"] = wallet_on || member(wallet, "enabled") == true;
        out["loyalty"] = loyalty;
        out["wallet"] = wallet;
        if (!member(stored, "giftCards").is_array()) out["giftCards"] = Json::array();
        return out;
    }
    // The empty engagement has the same four blocks as a stored one, with status NONE and zero
    // balances, so callers read membership, loyalty, wallet and giftCards without testing whether
    // the customer ever had them. The membership name is filled in only while the programme is
    // enabled.
    return {{"membership",
             {{"status", "NONE"},
              {"membershipId", nullptr},
              {"membershipNumber", nullptr},
              {"cardNumber", nullptr},
              {"type", nullptr},
              {"name", membership_program(settings)["enabled"] == true ? Json("Membership") : Json()},
              {"discountLabel", nullptr},
              {"expiresAt", nullptr},
              {"isLifetime", false}}},
            {"loyalty",
             {{"enabled", loyalty_on}, {"balancePoints", 0}, {"lifetimeEarned", 0}, {"lifetimeRedeemed", 0},
              {"redeemValueRupees", 0}}},
            {"wallet", {{"enabled", wallet_on}, {"balancePaise", "0"}, {"balanceRupees", 0}, {"isActive", wallet_on}}},
            {"giftCards", Json::array()}};
}

namespace {

// A membership close to its end still counts as held. The decision rests on the status text alone;
// expiresAt is not compared with the clock here.
bool is_member(const Json& membership) {
    return membership["status"] == "ACTIVE" || membership["status"] == "EXPIRING_SOON";
}

Reply program(Call& call) {
    const ShopCaller caller = require_shop(call, Need::MembershipView);
    return Reply::data(membership_program(shop_settings(call, caller.org.org_id)));
}

// An unknown customer and a customer without a membership both give null data with a normal reply,
// where the engagement route answers 404 for an unknown customer.
Reply membership_of_customer(Call& call) {
    const ShopCaller caller = require_shop(call, Need::MembershipView);
    auto customer = doc(call.db(), caller.org.org_id, "customers", call.params.at(0));
    if (!customer) return Reply::data(nullptr);
    const Json membership = engagement_of(*customer, shop_settings(call, caller.org.org_id))["membership"];
    const auto id = field_text(membership, "membershipId");
    // Both a status other than NONE and a membership id are required, because the reply is built
    // around that id.
    if (field_text(membership, "status").value_or("NONE") == "NONE" || !id) return Reply::data(nullptr);
    // EXPIRING_SOON is reported as ACTIVE in this reply, so its readers see one status for a
    // membership that is still held. Other statuses pass through unchanged.
    return Reply::data({{"id", *id},
                        {"customerId", id_of(member(*customer, "id"))},
                        {"membershipNumber", text_or_null(membership, "membershipNumber")},
                        {"cardNumber", text_or_null(membership, "cardNumber")},
                        {"type", text_or_null(membership, "type")},
                        {"status", membership["status"] == "EXPIRING_SOON" ? Json("ACTIVE") : membership["status"]},
                        {"expiresAt", member(membership, "expiresAt")}});
}

// The engagement from the customer record is only the starting point: with_checkout_balances takes
// it and returns what is sent, so a change to the stored block alone may not be the whole of what
// the client sees.
Reply engagement(Call& call) {
    const ShopCaller caller = require_shop(call, Need::ShopRead);
    auto customer = doc(call.db(), caller.org.org_id, "customers", call.params.at(0));
    if (!customer) throw ApiFailure{404, "NOT_FOUND", "Customer not found"};
    return Reply::data(with_checkout_balances(call.db(), caller.org.org_id, id_of(member(*customer, "id")),
                                              engagement_of(*customer, shop_settings(call, caller.org.org_id))));
}

Reply loyalty_ledger(Call& call) {
    require_shop(call, Need::MembershipView);
    return Reply::data(Json::array());
}

// Totals for one customer over completed sales. The spend is in paise, and last_sale_at stays null
// until a sale with a creation time is met.
struct SaleStats {
    int count = 0;
    double spend = 0;
    Json last_sale_at;
};

// Reads the sales once and groups them by customer, so customer_page can look up each row instead
// of scanning the sales again for each customer. Customers without a completed sale have no entry
// in the map.
std::map<std::string, SaleStats> stats_by_customer(Call& call, const std::string& org_id) {
    std::map<std::string, SaleStats> stats;
    for (const auto& sale : docs(call.db(), org_id, "sales")) {
        const std::string customer = id_of(member(sale, "customerId"));
        const auto status = field_text(sale, "status");
        // A sale with no status at all counts as completed; one that states another status is left
        // out of the count, the spend and the last date. Sales without a customer are skipped so
        // that they don't gather under an empty id.
        if (customer.empty() || (status && *status != "COMPLETED")) continue;
        SaleStats& entry = stats[customer];
        ++entry.count;
        entry.spend += field_number(sale, "totalPaise").value_or(0);
        const Json at = text_or_null(sale, "createdAt");
        // Times are compared as milliseconds rather than as text. One that can't be read counts as
        // 0, so a later readable time replaces it.
        if (!at.is_null() && (entry.last_sale_at.is_null() || time_ms(at).value_or(0) > time_ms(entry.last_sale_at).value_or(0)))
            entry.last_sale_at = at;
    }
    return stats;
}

// Takes sales of every status, unlike stats_by_customer. Callers depend on the newest-first order:
// customer_detail takes the front one as the last sale, and customer_lookup takes the first
// address it meets.
std::vector<Json> sales_of(Call& call, const std::string& org_id, const std::string& customer_id) {
    std::vector<Json> out;
    for (auto& sale : docs(call.db(), org_id, "sales"))
        if (id_of(member(sale, "customerId")) == customer_id) out.push_back(std::move(sale));
    sort_newest_first(out, "createdAt");
    return out;
}

Reply customer_detail(Call& call) {
    const ShopCaller caller = require_shop(call, Need::ShopRead);
    auto customer = doc(call.db(), caller.org.org_id, "customers", call.params.at(0));
    if (!customer) throw ApiFailure{404, "NOT_FOUND", "Customer not found"};
    const std::string id = id_of(member(*customer, "id"));
    const auto sales = sales_of(call, caller.org.org_id, id);
    return Reply::data({{"id", id},
                        {"name", field_text(*customer, "name").value_or("Customer")},
                        {"phone", text_or_null(*customer, "phone")},
                        {"gstin", text_or_null(*customer, "gstin")},
                        {"lastSaleAt", sales.empty() ? Json() : text_or_null(sales.front(), "createdAt")},
                        {"_count", {{"sales", sales.size()}}}});
}

// Rounds to two decimals with halves going up. The tiny addition makes up for binary fractions
// that land just under a half: 1.005 * 100 is held as 100.49999999999999, which would floor to
// 1.00 after adding 0.5, but with the addition gives 1.01.
double round2(double value) { return std::floor(value * 100 + 0.5 + 1e-9) / 100; }

// Entries are trimmed, and blanks, repeats and values that aren't strings are dropped, keeping the
// first-seen order. Anything other than an array gives an empty list, so a missing setting can be
// passed straight in.
std::vector<std::string> id_list(const Json& value) {
    std::vector<std::string> out;
    if (value.is_array())
        for (const auto& entry : value)
            if (entry.is_string() && !trim(entry.get<std::string>()).empty() &&
                std::find(out.begin(), out.end(), trim(entry.get<std::string>())) == out.end())
                out.push_back(trim(entry.get<std::string>()));
    return out;
}

// A line without an id is never listed. An exclusion list therefore lets such a line through,
// while an inclusion list leaves it out.
bool listed(const std::vector<std::string>& list, const std::optional<std::string>& id) {
    return id && std::find(list.begin(), list.end(), *id) != list.end();
}

// One cart line reduced to what the discount needs: the ids that decide whether it is in scope,
// and two amounts in rupees. The gross is quantity times price; the net is the line total sent
// with the cart, or the gross when none is sent.
struct PreviewLine {
    std::optional<std::string> category, product, item;
    double gross = 0, net = 0;
};

// Which lines the membership's benefit scope reaches. Only the named scopes reach anything.
bool eligible(const Json& rules, const PreviewLine& line) {
    // Two settings styles are supported: the lists inside benefitScopeConfig, and the plain
    // scopeIds, which are used where the matching include lists are empty.
    const Json& config = member(rules, "benefitScopeConfig");
    const auto scope_ids = id_list(member(rules, "scopeIds"));
    const std::string scope = field_text(rules, "benefitScope").value_or("");
    if (scope == "ENTIRE_BILL" || scope == "ALL") return true;
    // One match in an exclusion list is enough to keep the line out. The product list is tested
    // against the inventory item id as well, so a line that has no product id can still be
    // excluded through that list.
    if (scope == "ENTIRE_BILL_EXCLUDE") {
        const auto products = id_list(member(config, "excludeProductIds"));
        return !listed(id_list(member(config, "excludeCategoryIds")), line.category) && !listed(products, line.product) &&
               !listed(id_list(member(config, "excludeInventoryItemIds")), line.item) && !listed(products, line.item);
    }
    if (scope == "PRODUCT") {
        const auto products = id_list(member(config, "includeProductIds"));
        const auto items = id_list(member(config, "includeInventoryItemIds"));
        // As soon as either include list has an entry, scopeIds is ignored. With includeProductIds
        // holding p1, a line whose product id or item id is p1 is in scope, and a line found only
        // in scopeIds is not.
        if (!products.empty() || !items.empty())
            return listed(products, line.product) || listed(items, line.item) || listed(products, line.item);
        // The item id is tried only when the line has no product id. A line with a product id
        // missing from scopeIds stays out even if its item id is there.
        return listed(scope_ids, line.product ? line.product : line.item);
    }
    if (scope == "CATEGORY") {
        const auto included = id_list(member(config, "includeCategoryIds"));
        return listed(included.empty() ? scope_ids : included, line.category);
    }
    // A missing or unknown scope reaches no line, which leaves the discount at zero instead of
    // spreading it over the whole bill.
    return false;
}

}  // namespace

// A member's discount on a cart, per line, from the rules copied onto the membership: the
// same computation the device makes offline, so a bill prices the same either way.
Json membership_preview_of(const Json* engagement, const Json& lines, const std::map<std::string, Json>& stock) {
    // The no-discount answer has one zero for each cart line, so a caller can match amounts to
    // lines by position whether or not a discount applies.
    Json none = {{"membershipDiscountRupees", 0}, {"lineDiscountRupees", Json::array()}};
    for (size_t i = 0; i < lines.size(); ++i) none["lineDiscountRupees"].push_back(0);
    const Json& membership = engagement ? member(*engagement, "membership") : Json();
    // The rules come from the snapshot on the membership, not from the current shop settings, so
    // editing the programme does not by itself change what this function computes for a member. A
    // membership without a snapshot object gets no discount.
    const Json& rules = member(membership, "rulesSnapshot");
    const std::string status = field_text(membership, "status").value_or("NONE");
    if (!membership.is_object() || !rules.is_object() || status == "EXPIRED" || status == "SUSPENDED" ||
        status == "CANCELLED" || status == "NONE")
        return none;
    std::vector<PreviewLine> completed;
    for (const auto& line : lines) {
        PreviewLine out;
        out.item = field_text(line, "inventoryItemId");
        // The cart may name only the inventory item. Category and product id are taken from the
        // line when sent, and otherwise from the stock row of that item, because the scope test
        // needs them; an item not in stock simply leaves them unset.
        const auto found = out.item ? stock.find(*out.item) : stock.end();
        const Json& row = found == stock.end() ? Json() : found->second;
        out.category = field_text(line, "categoryKey");
        if (!out.category) out.category = field_text(member(row, "sectorMeta"), "category");
        out.product = field_text(line, "productId");
        if (!out.product) out.product = field_text(row, "productId");
        // A missing quantity or price counts as zero, so an incomplete line adds nothing to the
        // gross.
        out.gross = round2(field_number(line, "qty").value_or(0) * field_number(line, "priceRupees").value_or(0));
        const auto total = field_number(line, "lineTotalRupees");
        out.net = total ? round2(*total) : out.gross;
        completed.push_back(out);
    }
    std::vector<bool> in_scope;
    double base = 0, weight = 0;
    // FLAT works out the discount on gross amounts, other modes on the net ones. The weight is net
    // in both, since it decides how much each line can still take. For lines of 100 gross each
    // with nets of 80 and 100, 10 percent is 20 under FLAT and 18 otherwise.
    const bool flat = member(rules, "discountStackMode") == "FLAT";
    for (const auto& line : completed) {
        in_scope.push_back(eligible(rules, line));
        if (!in_scope.back()) continue;
        base += flat ? line.gross : line.net;
        weight += line.net;
    }
    base = round2(base);
    weight = round2(weight);
    double discount = 0;
    const std::string kind = field_text(rules, "discountKind").value_or("");
    if (base > 0 && kind == "PERCENT_DISCOUNT") {
        // The percentage is in basis points, so 1250 on a base of 400 is 400 * 1250 / 10000 = 50.
        // The minimum holds a rate above 10000 to the whole base.
        const double points = field_number(rules, "discountPercentBasisPoints").value_or(0);
        if (points > 0) discount = round2(std::min(base, base * points / 10000));
    } else if (base > 0 && kind == "FIXED_DISCOUNT") {
        // The fixed amount is stored in paise and turned into rupees here. A negative value
        // becomes zero and a value above the base is cut to the base.
        discount = round2(std::min(base, std::max(0.0, field_number(rules, "discountValuePaise").value_or(0) / 100)));
    }
    // Lines that are already free leave nothing to share the discount over, even if their gross
    // gave a base above zero, so the zero answer is returned before any apportioning.
    if (weight <= 0 || discount <= 0) return none;
    // Shares by largest remainder: they add up to the discount (capped at what the lines can
    // take) and no line is discounted below zero.
    std::vector<int64_t> weights;
    // A line out of scope stays in the list with weight 0 instead of being skipped, because the
    // shares that come back are matched to cart lines by position.
    for (size_t i = 0; i < completed.size(); ++i)
        weights.push_back(in_scope[i] ? std::max<int64_t>(0, pricing::paise_of(completed[i].net)) : 0);
    // The second cap matters under FLAT, where the base can exceed the net. With a gross of 100, a
    // net of 30 and a fixed discount of 50, the discount passes the base check but only 3000 paise
    // are shared out.
    const int64_t total = std::min(pricing::paise_of(weight), pricing::paise_of(discount));
    Json shares = Json::array();
    int64_t given = 0;
    for (int64_t share : pricing::apportion_paise(weights, total)) {
        shares.push_back(static_cast<double>(share) / 100);
        given += share;
    }
    // The total is added up from the shares in whole paise rather than taken from the discount, so
    // it agrees with the line amounts even after the cap.
    const double running = static_cast<double>(given) / 100;
    return {{"membershipDiscountRupees", running}, {"lineDiscountRupees", shares}};
}

namespace {

// Loads what membership_preview_of needs and leaves the pricing to it. Nothing is written, so a
// client can ask again whenever the cart changes.
Reply membership_preview(Call& call) {
    const ShopCaller caller = require_shop(call, Need::MembershipView);
    const auto customer_id = param(call, "customerId");
    if (!customer_id) throw ApiFailure{400, "VALIDATION_ERROR", "customerId is required"};
    Json lines = Json::array();
    if (const std::string items = call.query("items"); !items.empty()) {
        // Parsing is told not to throw; malformed text gives a value that is not an array and ends
        // in the same 400 as valid JSON of another shape. Entries that aren't objects are dropped,
        // and the line discounts follow the lines that remain.
        const auto parsed = Json::parse(items, nullptr, false);
        if (!parsed.is_array()) throw ApiFailure{400, "VALIDATION_ERROR", "items must be a JSON list"};
        for (const auto& line : parsed)
            if (line.is_object()) lines.push_back(line);
    }
    // The rows are keyed by id so that each cart line finds its item directly. Each document is
    // moved into the map after its id has been read, and that order matters because the row is
    // empty of use once moved.
    std::map<std::string, Json> stock;
    for (auto& row : docs(call.db(), caller.org.org_id, "inventory")) {
        const std::string id = id_of(member(row, "id"));
        stock[id] = std::move(row);
    }
    const auto customer = doc(call.db(), caller.org.org_id, "customers", *customer_id);
    // An unknown customer is not an error here: the engagement stays unset, a null pointer is
    // passed on, and the reply is zero for each line.
    std::optional<Json> engagement;
    if (customer)
        engagement = with_checkout_balances(call.db(), caller.org.org_id, *customer_id,
                                            engagement_of(*customer, shop_settings(call, caller.org.org_id)));
    return Reply::data(membership_preview_of(engagement ? &*engagement : nullptr, lines, stock));
}

// One kind of key is used per request, in the order membership number, gift card code, phone. When
// the first one present finds nobody the answer is null, and the others are not tried.
Reply customer_lookup(Call& call) {
    const ShopCaller caller = require_shop(call, Need::ShopRead);
    const auto customers = docs(call.db(), caller.org.org_id, "customers");
    const Json settings = shop_settings(call, caller.org.org_id);
    const auto brief = [](const Json& row) {
        return Json{{"id", id_of(member(row, "id"))},
                    {"name", field_text(row, "name").value_or("Customer")},
                    {"phone", text_or_null(row, "phone")},
                    {"gstin", text_or_null(row, "gstin")}};
    };
    if (auto number = param(call, "membershipNumber")) {
        const std::string wanted = lower(*number);
        for (const auto& row : customers) {
            const Json membership = engagement_of(row, settings)["membership"];
            // The number typed may be the membership number or the one on the card, so both are
            // compared, ignoring case.
            for (const char* key : {"membershipNumber", "cardNumber"})
                if (lower(field_text(membership, key).value_or("")) == wanted) return Reply::data(brief(row));
        }
        return Reply::data(nullptr);
    }
    if (auto code = param(call, "giftCardCode")) {
        const std::string lowered = lower(*code);
        // Gift cards are matched on the codeLast4 they hold. An entered code of ABCD-7788 is
        // lowered and cut to 7788, while a code of four characters or fewer is used whole.
        const std::string last4 = lowered.size() > 4 ? lowered.substr(lowered.size() - 4) : lowered;
        for (const auto& row : customers)
            for (const auto& card : engagement_of(row, settings)["giftCards"]) {
                const std::string held = lower(field_text(card, "codeLast4").value_or(""));
                // The empty check has to come first: searching for an empty string succeeds in any
                // code, so a card without stored digits would otherwise match every lookup.
                if (!held.empty() && (held == last4 || lowered.find(held) != std::string::npos))
                    return Reply::data(brief(row));
            }
        return Reply::data(nullptr);
    }
    // The typed phone and the stored one both pass through mobile_digits, so they are compared in
    // one form rather than as entered. Input that gives no mobile number finds nobody.
    const auto digits = mobile_digits(Json(call.query("phone")));
    if (!digits) return Reply::data(nullptr);
    for (const auto& row : customers) {
        if (mobile_digits(member(row, "phone")) != digits) continue;
        const std::string id = id_of(member(row, "id"));
        // The address comes from the customer's sales, newest first, and the search stops at the
        // first sale that has one. It stays null when none of them does.
        Json address;
        for (const auto& sale : sales_of(call, caller.org.org_id, id))
            if (auto text = field_text(sale, "deliveryAddress")) {
                address = *text;
                break;
            }
        return Reply::data({{"id", id},
                            {"name", field_text(row, "name").value_or("Walk-in")},
                            {"phone", field_text(row, "phone").value_or(*digits)},
                            {"gstin", text_or_null(row, "gstin")},
                            {"lastBillingAddress", address}});
    }
    return Reply::data(nullptr);
}

// Filters, then sorts, then cuts out one page. The filters need the merged membership and the
// sales totals, neither of which is a plain field of the customer record, so the whole list is
// built in memory before paging.
Reply customer_page(Call& call) {
    const ShopCaller caller = require_shop(call, Need::ShopRead);
    const Json settings = shop_settings(call, caller.org.org_id);
    const auto stats = stats_by_customer(call, caller.org.org_id);
    // Asking for all raises the upper bound from 100 to 2000 rows; it does not remove it.
    const int limit = call.query("all") == "1" ? limit_param(call, 25, 1, 2000) : limit_param(call, 25, 1, 100);
    const std::string filter = param(call, "membership").value_or("all");
    const std::string spend = param(call, "spend").value_or("");
    const auto query = param(call, "q");
    const std::string q = query ? lower(*query) : "";
    const auto query_digits = query ? mobile_digits(Json(*query)) : std::nullopt;
    struct Entry {
        Json row;
        double spend;
    };
    std::vector<Entry> kept;
    for (const auto& customer : docs(call.db(), caller.org.org_id, "customers")) {
        const std::string id = id_of(member(customer, "id"));
        const auto found = stats.find(id);
        const SaleStats stat = found == stats.end() ? SaleStats{} : found->second;
        // With the memberships checkout keeps beside the customer record, as the profile shows them.
        const Json membership =
            with_checkout_balances(call.db(), caller.org.org_id, id, engagement_of(customer, settings))["membership"];
        const bool member_now = is_member(membership);
        const auto type = field_text(membership, "type");
        const auto membership_id = field_text(membership, "membershipId");
        const std::string number = lower(field_text(membership, "membershipNumber").value_or(""));
        if (filter == "members" && !member_now) continue;
        // The type is compared as an optional, so a member whose membership has no type matches
        // neither the yearly nor the lifetime filter. Custom plans appear under members but under
        // neither of these two.
        if (filter == "yearly" && !(member_now && type == std::optional<std::string>("YEARLY"))) continue;
        if (filter == "lifetime" && !(member_now && type == std::optional<std::string>("LIFETIME"))) continue;
        if (filter == "none" && member_now) continue;
        // The bill filters use the count from stats_by_customer, so a customer whose sales are all
        // in some other status is treated as having no bills.
        if (spend == "with_bills" && stat.count == 0) continue;
        if (spend == "without_bills" && stat.count > 0) continue;
        const std::string name = field_text(customer, "name").value_or("Customer");
        // A row is kept when any one of the four matches. Name and membership number match on a
        // part of the text, but the phone must be the same complete mobile number.
        if (query && lower(name).find(q) == std::string::npos &&
            !(query_digits && mobile_digits(member(customer, "phone")) == query_digits) &&
            !contains_text(member(customer, "gstin"), q) && !(!number.empty() && number.find(q) != std::string::npos))
            continue;
        // Stays null unless the customer is a member now and both id and type are known. An
        // expired membership is therefore not shown as active, though its number can still be
        // found by the search above.
        Json active;
        if (member_now && membership_id && type)
            active = {{"id", *membership_id},
                      {"type", *type},
                      {"membershipNumber", field_text(membership, "membershipNumber").value_or("")},
                      {"cardNumber", text_or_null(membership, "cardNumber")},
                      {"expiresAt", member(membership, "expiresAt")}};
        // The date found in the completed sales wins; the date stored on the customer record is
        // used only when there is none.
        Json last = stat.last_sale_at.is_null() ? text_or_null(customer, "lastSaleAt") : stat.last_sale_at;
        // The spend is sent as a string of whole paise, while the entry keeps the unrounded number
        // beside the row for sorting by amount.
        kept.push_back({{{"id", id},
                         {"name", name},
                         {"phone", text_or_null(customer, "phone")},
                         {"gstin", text_or_null(customer, "gstin")},
                         {"lastSaleAt", last},
                         {"totalSpendPaise", std::to_string(std::llround(stat.spend))},
                         {"_count", {{"sales", stat.count}}},
                         {"activeMembership", active}},
                        stat.spend});
    }
    const std::string sort = param(call, "sort").value_or("lastSale");
    // Anything but asc means descending, and that includes sorting by name.
    const int direction = call.query("sortDir") == "asc" ? 1 : -1;
    const auto compare = [&](const Entry& a, const Entry& b) -> int {
        if (sort == "name") {
            const std::string x = lower(a.row["name"].get<std::string>()), y = lower(b.row["name"].get<std::string>());
            return x < y ? -1 : x > y ? 1 : 0;
        }
        double x = 0, y = 0;
        if (sort == "bills") {
            x = a.row["_count"]["sales"].get<double>();
            y = b.row["_count"]["sales"].get<double>();
        } else if (sort == "amount") {
            x = a.spend;
            y = b.spend;
        } else {
            // A customer without a readable last sale counts as the oldest possible, so it comes
            // last in descending order and first in ascending.
            x = static_cast<double>(time_ms(a.row["lastSaleAt"]).value_or(INT64_MIN));
            y = static_cast<double>(time_ms(b.row["lastSaleAt"]).value_or(INT64_MIN));
        }
        return x < y ? -1 : x > y ? 1 : 0;
    };
    // Multiplying by the direction reverses the main key only. For 5 bills against 2, compare
    // gives 1, and times -1 that puts the 5 first. Ties are settled by id in ascending order
    // either way, which gives a fixed order that paging by cursor can rely on.
    std::stable_sort(kept.begin(), kept.end(), [&](const Entry& a, const Entry& b) {
        if (const int c = compare(a, b); c != 0) return c * direction < 0;
        return a.row["id"].get<std::string>() < b.row["id"].get<std::string>();
    });
    std::vector<Json> rows;
    for (auto& entry : kept) rows.push_back(std::move(entry.row));
    // The total counts the rows left after filtering, not those on the page.
    Json page = cursor_page(call, rows, limit);
    page["total"] = rows.size();
    return Reply::data(page);
}

Reply create_customer(Call& call) {
    const ShopCaller caller = require_shop(call, Need::Bill);
    Json body = call.body();
    // Either field is enough. A record without a name is shown as Customer in the list and the
    // detail.
    if (!field_text(body, "name") && !field_text(body, "phone"))
        throw ApiFailure{400, "VALIDATION_ERROR", "Enter a name or a mobile number"};
    // A repeated request with the same client identifier edits the customer it made, never a second one.
    const std::string id = client_id_of(body);
    body["clientId"] = id;
    apply_change(call, caller, "customer.upsert", id, body);
    // The reply is the request body with the id added, not the stored document read back, so it
    // shows what was sent.
    Json answer = body;
    answer["id"] = id;
    return Reply::data(answer, 201);
}

Reply edit_customer(Call& call) {
    const ShopCaller caller = require_shop(call, Need::Bill);
    const std::string id = call.params.at(0);
    if (!doc(call.db(), caller.org.org_id, "customers", id)) throw ApiFailure{404, "NOT_FOUND", "Customer not found"};
    // Each edit is a change of its own that names the customer it changes, as a device sends it.
    Json change = call.body();
    // The customer is named by the path. An id in the body is dropped before the change gets its
    // own identifier, and customerId is set afterwards so that it overwrites whatever the body
    // held.
    change.erase("id");
    const std::string change_id = client_id_of(change);
    change["clientId"] = change_id;
    change["customerId"] = id;
    apply_change(call, caller, "customer.upsert", change_id, change);
    // The document is read again after the change is applied, so the reply shows the stored result
    // and not just the fields that were sent.
    return Reply::data(*doc(call.db(), caller.org.org_id, "customers", id));
}

// A membership enrolment or renewal: a retail bill for the fee, and the customer's new
// membership state.
Json sell_membership(Call& call, const ShopCaller& caller, const Json& request) {
    // The refusals written out in this function all come before sale.create, so a request turned
    // down by one of them leaves no bill. New checks belong above that call too.
    const Json settings = shop_settings(call, caller.org.org_id);
    if (membership_program(settings)["enabled"] != true)
        throw ApiFailure{400, "VALIDATION_ERROR", "Membership program is not enabled"};
    std::string customer_id = id_of(member(request, "customerId"));
    // Sold to someone not yet picked: the customer of that mobile, else a new one of that name.
    if (customer_id.empty())
        if (auto digits = mobile_digits(member(request, "customerPhone"))) {
            for (const auto& row : docs(call.db(), caller.org.org_id, "customers"))
                if (mobile_digits(member(row, "phone")) == digits) customer_id = id_of(member(row, "id"));
            const std::string name = field_text(request, "customerName").value_or("");
            // A name of at least two bytes is needed to create a customer. With an unknown mobile
            // and no such name the id stays empty, and the request ends in the 404 below.
            if (customer_id.empty() && name.size() >= 2) {
                customer_id = secrets::random_uuid();
                apply_change(call, caller, "customer.upsert", customer_id,
                             {{"clientId", customer_id}, {"name", name}, {"phone", *digits}});
            }
        }
    auto customer = customer_id.empty() ? std::nullopt : doc(call.db(), caller.org.org_id, "customers", customer_id);
    if (!customer) throw ApiFailure{404, "NOT_FOUND", "Customer not found"};
    // The membership as the profile shows it, with the one checkout keeps beside the record.
    const Json previous =
        with_checkout_balances(call.db(), caller.org.org_id, customer_id, engagement_of(*customer, settings))["membership"];
    // Any action other than renew is treated as an enrolment.
    const bool renew = member(request, "action") == "renew";
    const Json& rules = member(member(settings, "engagement"), "membership");
    // A custom plan is sold and renewed as itself, with its own name and days, never as a yearly one.
    const std::string asked = renew ? field_text(previous, "type").value_or("YEARLY") : field_text(request, "type").value_or("YEARLY");
    const Json& custom = member(member(member(rules, "settingsJson"), "customTiers"), asked.c_str());
    // A custom type is accepted only when the settings hold an object for it. Without one,
    // CUSTOM_1 falls through to YEARLY, with the yearly name and 365 days.
    const bool is_custom = (asked == "CUSTOM_1" || asked == "CUSTOM_2") && custom.is_object();
    // Only enrolment requires the plan to be switched on, so members of a plan the shop no longer
    // offers can still renew it.
    if (!renew && is_custom && member(custom, "enabled") != true)
        throw ApiFailure{400, "VALIDATION_ERROR", "This membership plan is not offered"};
    const std::string type = is_custom ? asked : asked == "LIFETIME" ? "LIFETIME" : "YEARLY";
    const int64_t plan_days = is_custom ? std::llround(field_number(custom, "durationDays").value_or(365)) : 365;
    // A missing or negative fee becomes zero, and the sale is still recorded with that amount.
    const double fee = std::max(0.0, field_number(request, "feeRupees").value_or(0));
    const std::string name = is_custom ? field_text(custom, "name").value_or(type)
                                       : field_text(rules, type == "YEARLY" ? "yearlyName" : "lifetimeName")
                                             .value_or(type == "YEARLY" ? "Yearly membership" : "Exclusive membership");
    std::optional<std::string> membership_id = field_text(request, "membershipId");
    // The id from the request is preferred and the one held by the customer fills in. This matters
    // for renewals only, as an enrolment replaces it with a new id below.
    if (!membership_id) membership_id = field_text(previous, "membershipId");
    if (!renew) {
        // Someone whose earlier membership has ended may enrol again. That gives a new membership
        // id, but the membership number is carried over further down.
        if (is_member(previous))
            throw ApiFailure{409, "CONFLICT", "Customer already has an active membership. Renew or upgrade instead."};
        membership_id = secrets::random_uuid();
    } else {
        if (!membership_id) throw ApiFailure{400, "VALIDATION_ERROR", "Active membership is required to renew"};
        // The plan type and the flag are both tested, so either one marks a lifetime membership.
        // Such a membership has no end date to extend.
        if (member(previous, "type") == "LIFETIME" || member(previous, "isLifetime") == true)
            throw ApiFailure{400, "VALIDATION_ERROR", "Lifetime memberships cannot be renewed"};
    }
    // The same id serves as the identifier of the sale change, as the sale id in the reply, and as
    // the source of a new membership number.
    const std::string sale_id = secrets::random_uuid();
    const std::string notes = field_text(request, "notes").value_or(
        std::string(renew ? "Membership renewal — " : "Membership enrollment — ") + name);
    // The paid amount equals the total, so the bill is settled in full, and no tax is added on the
    // fee. The two skip flags ask for no membership discount and no loyalty earning on it. Paise
    // are rounded rather than cut, since 19.99 * 100 is held just below 1999.
    Json sale = {{"clientId", sale_id},
                 {"customerId", customer_id},
                 {"customerName", text_or_null(*customer, "name")},
                 {"customerPhone", text_or_null(*customer, "phone")},
                 {"invoiceKind", "RETAIL"},
                 {"issueInvoice", true},
                 {"taxRatePercent", 0},
                 {"taxIncluded", false},
                 {"skipMembershipDiscount", true},
                 {"skipLoyaltyEarn", true},
                 {"paymentMethod", field_text(request, "paymentMethod").value_or("CASH")},
                 {"paidRupees", fee},
                 {"totalRupees", fee},
                 {"totalPaise", std::to_string(std::llround(fee * 100))},
                 {"staffId", text_or_null(request, "staffId")},
                 {"salesBoyName", text_or_null(request, "salesBoyName")},
                 {"notes", notes},
                 {"branchId", caller.branch ? Json(*caller.branch) : Json()}};
    const Json items = Json::array({{{"name", renew ? name + " — renewal" : name},
                                     {"qty", 1},
                                     {"priceRupees", fee},
                                     {"itemKind", "SERVICE"},
                                     {"staffId", text_or_null(request, "staffId")},
                                     {"staffName", text_or_null(request, "salesBoyName")}}});
    // The same list is stored under both keys, so a change to the line has to be made before this
    // point to reach both.
    sale["items"] = items;
    sale["itemsJson"] = items;
    // Marks the bill as a membership sale, as the device's own sale does, for the membership report.
    if (renew) sale["membershipRenew"] = {{"membershipId", *membership_id}, {"feeRupees", fee}};
    else sale["membershipCheckout"] = {{"action", "enroll"}, {"type", type}, {"feeRupees", fee}};
    const Json result = apply_change(call, caller, "sale.create", sale_id, sale);
    const std::string bill = field_text(result, "billNumber").value_or("");

    // A customer keeps the membership number once given, through renewals and new enrolments
    // alike.
    std::string number = field_text(previous, "membershipNumber").value_or("");
    if (number.empty()) {
        number = "P-";
        // Takes the first eight characters of the sale id, skipping dashes, in upper case:
        // 3f9a1c2b-… gives P-3F9A1C2B, and the length test stops it at ten. The cast to unsigned
        // char is needed because toupper is undefined for negative values.
        for (char c : sale_id)
            if (c != '-' && number.size() < 10) number += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    const int64_t now = call.service.now_ms();
    // A renewal starts from the membership held, so the card number, the discount label and the
    // rules snapshot are carried on. An enrolment starts empty and sets those fields itself.
    Json membership = renew ? previous : Json::object();
    membership["status"] = "ACTIVE";
    membership["membershipId"] = *membership_id;
    membership["membershipNumber"] = number;
    membership["type"] = type;
    membership["name"] = name;
    membership["isLifetime"] = !renew && type == "LIFETIME";
    if (renew) {
        // The days in the request win over the length of the plan, and the result is held between
        // 1 and 3650. A zero or negative value therefore still extends by one day.
        const int64_t extend = std::clamp<int64_t>(std::llround(field_number(request, "extendDays").value_or(plan_days)), 1, 3650);
        // Time is added from the later of now and the current end, so renewing early loses
        // nothing: 10 days left plus 365 ends 375 days from now. A lapsed membership, or one
        // without a readable end date, is extended from now.
        const int64_t from = std::max(now, time_ms(member(previous, "expiresAt")).value_or(now));
        membership["expiresAt"] = sync_iso_time(from + extend * kDayMs);
    } else {
        membership["cardNumber"] = text_or_null(request, "cardNumber");
        membership["discountLabel"] = nullptr;
        membership["rulesSnapshot"] = nullptr;
        // A lifetime membership has a null end date, so readers must take null as no expiry and
        // not as missing data.
        membership["expiresAt"] = type == "LIFETIME" ? Json() : Json(sync_iso_time(now + plan_days * kDayMs));
    }
    Json engagement = engagement_of(*customer, settings);
    // Only the membership block is replaced. Loyalty, wallet and gift cards are sent back with it
    // as engagement_of gave them.
    engagement["membership"] = membership;
    // The upsert needs an identifier of its own, apart from the sale and the customer, because it
    // is a separate change; customerId tells it which record to update.
    const std::string change_id = secrets::random_uuid();
    apply_change(call, caller, "customer.upsert", change_id,
                 {{"offlineEngagement", engagement}, {"customerId", customer_id}, {"clientId", change_id}});
    return {{"sale", {{"id", sale_id}, {"billNumber", bill}}},
            {"membership",
             {{"id", *membership_id}, {"membershipNumber", number}, {"type", membership["type"]}, {"status", "ACTIVE"},
              {"customerId", customer_id}}},
            {"membershipNumber", number},
            {"billNumber", bill}};
}

// Passes the body on as it came, so this is the route through which a sale by phone number, a
// custom plan, a chosen payment method or a staff name can reach sell_membership. The enrol and
// renew routes build a narrower request.
Reply membership_sell(Call& call) {
    const ShopCaller caller = require_shop(call, Need::MembershipSell);
    return Reply::data(sell_membership(call, caller, call.body()), 201);
}

// Only the fields listed here are taken from the body. Any type other than LIFETIME is sold as
// YEARLY, and the payment is recorded as cash.
Reply membership_enroll(Call& call) {
    const ShopCaller caller = require_shop(call, Need::MembershipSell);
    const Json& body = call.body();
    return Reply::data(sell_membership(call, caller,
                                       {{"customerId", id_of(member(body, "customerId"))},
                                        {"type", member(body, "type") == "LIFETIME" ? "LIFETIME" : "YEARLY"},
                                        {"action", "enroll"},
                                        {"feeRupees", field_number(body, "feeRupees").value_or(0)},
                                        {"cardNumber", member(body, "cardNumber")},
                                        {"paymentMethod", "CASH"}}),
                       201);
}

// The path names the membership, but sell_membership works from a customer. A customerId in the
// body saves the search; otherwise the customers are scanned for the one whose stored engagement
// holds this membership id.
Reply membership_renew(Call& call) {
    const ShopCaller caller = require_shop(call, Need::MembershipSell);
    const Json& body = call.body();
    const std::string membership_id = call.params.at(0);
    std::string customer_id = field_text(body, "customerId").value_or("");
    if (customer_id.empty())
        for (const auto& row : docs(call.db(), caller.org.org_id, "customers"))
            if (id_of(member(member(member(row, "offlineEngagement"), "membership"), "membershipId")) == membership_id) {
                customer_id = id_of(member(row, "id"));
                break;
            }
    if (customer_id.empty()) throw ApiFailure{404, "NOT_FOUND", "Customer not found for this membership"};
    // The membership id from the path is passed along and takes precedence over the one on the
    // customer's record. Missing extension days become 365 here, before the limits in
    // sell_membership apply.
    return Reply::data(sell_membership(call, caller,
                                       {{"customerId", customer_id},
                                        {"type", "YEARLY"},
                                        {"action", "renew"},
                                        {"membershipId", membership_id},
                                        {"feeRupees", field_number(body, "feeRupees").value_or(0)},
                                        {"extendDays", field_number(body, "extendDays").value_or(365)},
                                        {"paymentMethod", "CASH"}}),
                       201);
}

}  // namespace

// Each bracketed group in a path is what the handler reads as call.params.at(0), so a pattern and
// its handler have to be changed together.
void add_shop_customer_routes(Router& router) {
    router.add("GET", "/api/v1/shop/engagement/membership/program", program);
    router.add("GET", "/api/v1/shop/engagement/membership/customers/([^/]+)", membership_of_customer);
    router.add("POST", "/api/v1/shop/engagement/membership/sell", membership_sell);
    router.add("POST", "/api/v1/shop/engagement/membership/enroll", membership_enroll);
    router.add("POST", "/api/v1/shop/engagement/membership/([^/]+)/renew", membership_renew);
    router.add("GET", "/api/v1/shop/engagement/membership/preview", membership_preview);
    router.add("GET", "/api/v1/shop/customers/([^/]+)/engagement", engagement);
    router.add("GET", "/api/v1/shop/engagement/loyalty/customers/([^/]+)/ledger", loyalty_ledger);
    // The word lookup also fits the pattern of the single-customer route below, so this exact path
    // is registered ahead of it.
    router.add("GET", "/api/v1/shop/customers/lookup", customer_lookup);
    router.add("GET", "/api/v1/shop/customers/([^/]+)", customer_detail);
    router.add("GET", "/api/v1/shop/customers", customer_page);
    router.add("POST", "/api/v1/shop/customers", create_customer);
    router.add("PATCH", "/api/v1/shop/customers/([^/]+)", edit_customer);
}

}  // namespace kx::cloud::shop
