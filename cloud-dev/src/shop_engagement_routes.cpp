// The engagement programmes online: each programme read and saved (membership, loyalty points,
// the store wallet, gift cards), a customer's wallet top-up and the four engagement reports.
// The programmes live in the shop settings (`engagement.<programme>`) that devices pull, stored
// under the names they are read by: rupees arrive from the page and are kept as whole paise.
#include <algorithm>
#include <cmath>

#include "checkout_benefits.hpp"
#include "secrets.hpp"
#include "shop_records.hpp"
#include "sync_docs.hpp"

namespace kx::cloud::shop {

namespace {

// 24 × 60 × 60 × 1000 milliseconds.
constexpr int64_t kDayMs = 86'400'000;
// The refusal text in custom_tier spells this limit out as 3,650 days and has to be changed
// together with it.
constexpr int kMaxPlanDays = 3650;
// Used twice: membership_write refuses a shorter reminder, and membership_report uses it both as
// the default and as the least window it works with.
constexpr int kMinWarningDays = 30;

// Throws in every case, and noreturn tells the compiler so. Code after a failed check can
// therefore use the checked value without an else branch.
[[noreturn]] void refuse(const std::string& message) { throw ApiFailure{400, "VALIDATION_ERROR", message}; }

// Rounds to the nearest paisa, half upwards. The tiny extra term makes up for binary fractions:
// 1.005 × 100 comes out just under 100.5, and without the term it would give 100 and not 101.
int64_t to_paise(double rupees) { return static_cast<int64_t>(std::floor(rupees * 100 + 0.5 + 1e-9)); }

// For display and reports only, as in 12345 to 123.45. Sums are kept in whole paise and turned
// into rupees at the end, so rounding errors do not add up.
double rupees_of(int64_t paise) { return static_cast<double>(paise) / 100; }

// A number the page may leave blank: null when absent or null, else a finite number ≥ 0.
std::optional<double> optional_amount(const Json& body, const char* key) {
    const Json& value = member(body, key);
    if (value.is_null()) return std::nullopt;
    // Text such as "100" is refused and not converted. Zero passes here; callers that need more
    // than zero check it themselves.
    if (!value.is_number() || !std::isfinite(value.get<double>()) || value.get<double>() < 0)
        refuse(std::string(key) + " must be a number of at least 0");
    return value.get<double>();
}

// Paise are stored as text, so 12.5 rupees become "1250". A blank amount becomes null, which means
// no limit or no value was given and is not the same as "0".
Json paise_or_null(const std::optional<double>& rupees) {
    return rupees ? Json(std::to_string(to_paise(*rupees))) : Json();
}

// Cuts the fraction off and does not round: 45.9 days are stored as 45.
Json whole_or_null(const std::optional<double>& value) {
    return value ? Json(static_cast<int64_t>(std::floor(*value))) : Json();
}

// Reads an amount kept as paise; the fallback is in paise too, not in rupees.
int64_t stored_paise(const Json& record, const char* key, int64_t fallback) {
    const auto value = field_number(record, key);
    return value ? std::llround(*value) : fallback;
}

// Only real booleans count. A switch stored as 1 or as "true" is ignored and the fallback is used.
bool switch_of(const Json& record, const char* key, bool fallback) {
    const Json& value = member(record, key);
    return value.is_boolean() ? value.get<bool>() : fallback;
}

// Gives an object in every case: a missing row, text that does not parse or JSON of another kind
// becomes an empty object. save_block needs this, since [] with a key throws on a text or a
// number.
Json settings_of(Call& call, const std::string& org_id) {
    auto row = call.db().row("SELECT settings FROM organizations WHERE id = ?", {org_id});
    auto settings = Json::parse(row ? row->text(0) : "{}", nullptr, false);
    return settings.is_object() ? settings : Json::object();
}

// Returns a reference into the settings passed in, so the caller has to keep that value alive for
// as long as the block is used.
const Json& stored_block(const Json& shop, const char* block) { return member(member(shop, "engagement"), block); }

// Writes one programme over what is stored for it, keeping fields the page does not send
// (the checkout's own keys), in one transaction with the read.
void save_block(Call& call, const std::string& org_id, const char* block, const Json& fields) {
    // Opened before the settings are read, because the whole settings text is written back: a
    // change made between the read and the write would otherwise be lost.
    Transaction tx(call.db());
    Json settings = settings_of(call, org_id);
    if (!settings["shop"].is_object()) settings["shop"] = Json::object();
    // This and the reference to the programme point into settings, so filling them changes the
    // text written below. Missing levels are created on the way, which lets the first save of a
    // programme work on empty settings.
    Json& engagement = settings["shop"]["engagement"];
    if (!engagement.is_object()) engagement = Json::object();
    Json& stored = engagement[block];
    if (!stored.is_object()) stored = Json::object();
    // The merge is one level deep. A member sent as null overwrites the stored value, a member
    // left out keeps it, and a nested object replaces the stored one as a whole, which is why
    // membership_write rebuilds settingsJson in full.
    for (const auto& [key, value] : fields.items()) stored[key] = value;
    call.db().run("UPDATE organizations SET settings = ? WHERE id = ?", {settings.dump(), org_id});
    tx.commit();
}

// ---- loyalty ----

Json loyalty_program(const Json& shop) {
    const Json& s = stored_block(shop, "loyalty");
    // These limits have no default: null means no limit is set, and putting 0 there would say
    // something else.
    auto optional_whole = [&](const char* key) {
        const auto value = field_number(s, key);
        return value ? Json(std::llround(*value)) : Json();
    };
    const auto min_bill = field_number(s, "minBillAmountPaise");
    return {{"enabled", switch_of(s, "enabled", false)},
            {"earnAmountPaise", std::to_string(stored_paise(s, "earnAmountPaise", 10000))},
            {"earnPoints", std::llround(field_number(s, "earnPoints").value_or(1))},
            {"redeemPoints", std::llround(field_number(s, "redeemPoints").value_or(100))},
            {"redeemValuePaise", std::to_string(stored_paise(s, "redeemValuePaise", 1000))},
            {"minRedeemPoints", std::llround(field_number(s, "minRedeemPoints").value_or(100))},
            {"maxRedeemPointsPerInvoice", optional_whole("maxRedeemPointsPerInvoice")},
            {"maxRedeemBillPercent", member(s, "maxRedeemBillPercent").is_number() ? s["maxRedeemBillPercent"] : Json()},
            {"minBillAmountPaise", min_bill ? Json(std::to_string(std::llround(*min_bill))) : Json()},
            {"pointExpiryDays", optional_whole("pointExpiryDays")},
            {"earnOnDiscountedItems", switch_of(s, "earnOnDiscountedItems", true)},
            {"earnOnMembershipFee", switch_of(s, "earnOnMembershipFee", false)},
            {"earnOnGiftCardPurchase", switch_of(s, "earnOnGiftCardPurchase", false)},
            {"earnOnWalletTopUp", switch_of(s, "earnOnWalletTopUp", false)},
            {"redeemOnDiscountedItems", switch_of(s, "redeemOnDiscountedItems", true)}};
}

Reply loyalty_read(Call& call) {
    const ShopCaller caller = require_shop(call, Need::MembershipView);
    return Reply::data(loyalty_program(shop_settings(call, caller.org.org_id)));
}

// Checks the whole request first and saves once at the end, so a refused field leaves the stored
// programme as it was.
Reply loyalty_write(Call& call) {
    const ShopCaller caller = require_shop(call, Need::EngagementManage);
    const Json& body = call.body();
    if (!body.is_object()) refuse("Send the programme as a JSON object");
    // A spend of 0 would earn points on nothing: the earn rule needs an amount above 0.
    const auto earn_amount = optional_amount(body, "earnAmountRupees");
    // Compared after conversion, so an amount that rounds to nothing is caught as well: 0.004
    // rupees become 0 paise and are refused.
    if (earn_amount && to_paise(*earn_amount) <= 0) refuse("Spend amount must be greater than 0");
    const std::pair<const char*, const char*> above_zero[] = {{"earnPoints", "Earn points must be greater than 0"},
                                                              {"redeemPoints", "Redeem points must be greater than 0"},
                                                              {"minRedeemPoints", "Minimum redeem points must be greater than 0"}};
    Json fields = Json::object();
    for (const auto& [key, message] : above_zero) {
        const auto value = optional_amount(body, key);
        // The three point values must be sent. A blank is refused here, while a blank spend amount
        // falls back to its default below.
        if (!value || *value <= 0) refuse(message);
        fields[key] = static_cast<int64_t>(std::floor(*value));
    }
    const auto redeem_value = optional_amount(body, "redeemValueRupees");
    const auto percent = optional_amount(body, "maxRedeemBillPercent");
    if (percent && *percent > 100) refuse("Max % of bill must be between 0 and 100");
    // Leaving the switch out turns the programme off, so a page has to send it with each save.
    fields["enabled"] = member(body, "enabled") == true;
    // The fallbacks of 100 and 10 rupees are the same amounts as the 10000 and 1000 paise that
    // loyalty_program assumes. Changing one side alone would make a saved blank differ from an
    // unsaved one.
    fields["earnAmountPaise"] = std::to_string(to_paise(earn_amount.value_or(100)));
    fields["redeemValuePaise"] = std::to_string(to_paise(redeem_value.value_or(10)));
    fields["maxRedeemPointsPerInvoice"] = whole_or_null(optional_amount(body, "maxRedeemPointsPerInvoice"));
    fields["maxRedeemBillPercent"] = percent ? Json(*percent) : Json();
    fields["minBillAmountPaise"] = paise_or_null(optional_amount(body, "minBillAmountRupees"));
    fields["pointExpiryDays"] = whole_or_null(optional_amount(body, "pointExpiryDays"));
    for (const char* key : {"earnOnDiscountedItems", "earnOnMembershipFee", "earnOnGiftCardPurchase", "earnOnWalletTopUp",
                            "redeemOnDiscountedItems"})
        if (member(body, key).is_boolean()) fields[key] = body[key];
    save_block(call, caller.org.org_id, "loyalty", fields);
    // The settings are read again, so the answer shows what was really kept, including rounded
    // amounts and members the request did not send.
    return Reply::data(loyalty_program(shop_settings(call, caller.org.org_id)));
}

// ---- wallet ----

Json wallet_program(const Json& shop) {
    const Json& s = stored_block(shop, "wallet");
    const auto cap = field_number(s, "maxBalancePaise");
    return {{"enabled", switch_of(s, "enabled", false)},
            {"maxBalancePaise", cap ? Json(std::to_string(std::llround(*cap))) : Json()},
            {"maxBalanceRupees", cap ? Json(rupees_of(std::llround(*cap))) : Json()}};
}

Reply wallet_read(Call& call) {
    const ShopCaller caller = require_shop(call, Need::MembershipView);
    return Reply::data(wallet_program(shop_settings(call, caller.org.org_id)));
}

Reply wallet_write(Call& call) {
    const ShopCaller caller = require_shop(call, Need::EngagementManage);
    const Json& body = call.body();
    if (!body.is_object()) refuse("Send the programme as a JSON object");
    // A blank cap is written as null and so removes an earlier one. Other members of the wallet
    // block stay as they are.
    save_block(call, caller.org.org_id, "wallet",
               {{"enabled", member(body, "enabled") == true},
                {"maxBalancePaise", paise_or_null(optional_amount(body, "maxBalanceRupees"))}});
    return Reply::data(wallet_program(shop_settings(call, caller.org.org_id)));
}

// A customer's wallet raised by a cash top-up, kept with the other checkout balances.
Reply wallet_top_up(Call& call) {
    const ShopCaller caller = require_shop(call, Need::EngagementManage);
    const Json& body = call.body();
    const Json shop = shop_settings(call, caller.org.org_id);
    if (!switch_of(stored_block(shop, "wallet"), "enabled", false)) refuse("Store wallet is not active for this organization.");
    const std::string customer_id = id_of(member(body, "customerId"));
    if (customer_id.empty() || !doc(call.db(), caller.org.org_id, "customers", customer_id))
        throw ApiFailure{404, "NOT_FOUND", "Customer not found"};
    const auto amount = number_of(member(body, "amountRupees"));
    // The limit is 100 paise after rounding, so ₹0.99 is refused and ₹1 passes. This also turns
    // away zero and negative amounts, which would otherwise lower the balance.
    if (!amount || !std::isfinite(*amount) || to_paise(*amount) < 100) refuse("Enter a top-up amount of at least ₹1");
    const int64_t paise = to_paise(*amount);
    Database& db = call.db();
    // The balance table has to exist before it is read, as a shop may not have used it yet.
    ensure_checkout_schema(db);
    // Covers both the read and the write of the balance, since the new value is computed here and
    // not in SQL; two top-ups working from the same old balance would lose one of them.
    Transaction tx(db);
    auto row = db.row("SELECT wallet_paise FROM shop_customer_benefits WHERE org_id = ? AND customer_id = ?",
                      {caller.org.org_id, customer_id});
    // A customer without a row starts from 0, and the row is created below.
    const int64_t balance = (row ? row->integer(0) : 0) + paise;
    // Reaching the cap exactly is allowed. With a cap of 100000 paise and 95000 in the wallet,
    // 5000 more pass and 6000 are refused, because 101000 is above it. Without a cap any balance
    // passes.
    if (auto cap = field_number(stored_block(shop, "wallet"), "maxBalancePaise"); cap && balance > std::llround(*cap))
        refuse("This top-up would take the wallet above its maximum balance");
    // An existing row has only its wallet changed, so the points in the same row stay. A new row
    // starts with 0 points.
    if (row)
        db.run("UPDATE shop_customer_benefits SET wallet_paise = ? WHERE org_id = ? AND customer_id = ?",
               {balance, caller.org.org_id, customer_id});
    else
        db.run("INSERT INTO shop_customer_benefits(org_id, customer_id, points, point_value_paise, wallet_paise) "
               "VALUES(?,?,0,0,?)",
               {caller.org.org_id, customer_id, balance});
    tx.commit();
    return Reply::data({{"customerId", customer_id},
                        {"balancePaise", std::to_string(balance)},
                        {"balanceRupees", rupees_of(balance)},
                        {"paymentMethod", "CASH"}},
                       201);
}

// ---- gift cards ----

constexpr const char* kRefundPolicies[] = {"ORIGINAL_CARD", "CASH", "STORE_CREDIT"};

// Builds the programme from what is stored. Amounts and expiry have no default and answer null,
// while custom amounts and combining with discounts count as allowed until they are switched off.
Json gift_card_program(const Json& shop) {
    const Json& s = stored_block(shop, "giftCards");
    auto paise_field = [&](const char* key) {
        const auto value = field_number(s, key);
        return value ? Json(std::to_string(std::llround(*value))) : Json();
    };
    Json amounts = Json::array();
    if (member(s, "fixedDenominationsJson").is_array())
        for (const auto& value : s["fixedDenominationsJson"])
            if (auto paise = number_of(value)) amounts.push_back(std::to_string(std::llround(*paise)));
    const auto expiry = field_number(s, "defaultExpiryDays");
    const std::string policy = field_text(s, "refundPolicy").value_or("ORIGINAL_CARD");
    return {{"enabled", switch_of(s, "enabled", false)},
            {"minAmountPaise", paise_field("minAmountPaise")},
            {"maxAmountPaise", paise_field("maxAmountPaise")},
            {"defaultExpiryDays", expiry ? Json(std::llround(*expiry)) : Json()},
            {"allowCustomAmount", switch_of(s, "allowCustomAmount", true)},
            {"fixedDenominationsJson", amounts},
            {"combineWithDiscounts", switch_of(s, "combineWithDiscounts", true)},
            {"refundPolicy", policy}};
}

Reply gift_card_read(Call& call) {
    const ShopCaller caller = require_shop(call, Need::MembershipView);
    return Reply::data(gift_card_program(shop_settings(call, caller.org.org_id)));
}

// Replaces the whole list of fixed amounts on each save: leaving it out stores an empty list and
// does not keep the earlier one.
Reply gift_card_write(Call& call) {
    const ShopCaller caller = require_shop(call, Need::EngagementManage);
    const Json& body = call.body();
    if (!body.is_object()) refuse("Send the programme as a JSON object");
    const auto min = optional_amount(body, "minAmountRupees");
    const auto max = optional_amount(body, "maxAmountRupees");
    // Both limits are compared in paise, the unit they are stored in, and only when both were
    // given. Equal limits pass and allow exactly one amount.
    if (min && max && to_paise(*min) > to_paise(*max)) refuse("Minimum amount cannot be more than the maximum amount");
    Json amounts = Json::array();
    const Json& fixed = member(body, "fixedDenominationsJson");
    if (!fixed.is_null() && !fixed.is_array()) refuse("Fixed amounts must be valid numbers separated by commas");
    if (fixed.is_array())
        for (const auto& value : fixed) {
            if (!value.is_number() || !std::isfinite(value.get<double>()) || value.get<double>() < 0)
                refuse("Fixed amounts must be valid numbers separated by commas");
            // Each amount goes from rupees to paise as text, so 100.5 is stored as "10050".
            amounts.push_back(std::to_string(to_paise(value.get<double>())));
        }
    const std::string policy = field_text(body, "refundPolicy").value_or("ORIGINAL_CARD");
    // A missing policy has already become ORIGINAL_CARD above; a text outside the list is refused
    // and not replaced by the default.
    if (std::none_of(std::begin(kRefundPolicies), std::end(kRefundPolicies), [&](const char* p) { return policy == p; }))
        refuse("refundPolicy must be ORIGINAL_CARD, CASH or STORE_CREDIT");
    // The two kinds of switch differ on purpose in what a missing value means: enabled needs an
    // explicit true, while the two comparisons with false stay on unless false is sent.
    save_block(call, caller.org.org_id, "giftCards",
               {{"enabled", member(body, "enabled") == true},
                {"minAmountPaise", paise_or_null(min)},
                {"maxAmountPaise", paise_or_null(max)},
                {"defaultExpiryDays", whole_or_null(optional_amount(body, "defaultExpiryDays"))},
                {"allowCustomAmount", member(body, "allowCustomAmount") != false},
                {"fixedDenominationsJson", amounts},
                {"combineWithDiscounts", member(body, "combineWithDiscounts") != false},
                {"refundPolicy", policy}});
    return Reply::data(gift_card_program(shop_settings(call, caller.org.org_id)));
}

// ---- membership ----

constexpr const char* kDiscountKinds[] = {"PERCENT_DISCOUNT", "FIXED_DISCOUNT"};
// An unknown stack mode is left out by put_plan and custom_tier, not refused, so it never reaches
// the settings.
constexpr const char* kStackModes[] = {"ADD_ON", "FLAT"};
// Both tier writers replace a scope outside this list with ENTIRE_BILL.
constexpr const char* kScopes[] = {"ENTIRE_BILL", "ENTIRE_BILL_EXCLUDE", "CATEGORY", "PRODUCT"};

// The array is taken by reference, so its length is worked out from the list itself and a new
// entry needs no count changed.
template <size_t N>
bool one_of(const Json& value, const char* const (&allowed)[N]) {
    return value.is_string() && std::any_of(std::begin(allowed), std::end(allowed), [&](const char* a) { return value == a; });
}

// One tier's discount as sent: its kind (null when the tier is off), value or basis points.
void check_discount(const Json& tier, const char* kind_key, const char* bp_key, const std::string& title) {
    const Json& kind = member(tier, kind_key);
    if (!kind.is_null() && !one_of(kind, kDiscountKinds)) refuse(title + ": unknown discount type");
    const Json& points = member(tier, bp_key);
    // Basis points are hundredths of a percent: 1250 means 12.5% and 10000 means 100%, the highest
    // value allowed.
    if (!points.is_null() && (!points.is_number() || points.get<double>() < 0 || points.get<double>() > 10000))
        refuse(title + ": discount must be between 0 and 100%");
}

// The yearly or lifetime tier of the PUT body stored under its read names.
void put_plan(Json& stored, const Json& body, const std::string& tier, const std::string& title) {
    auto key = [&](const char* field) { return tier + field; };
    // The built keys are temporary texts that live until the end of the statement. That is long
    // enough here, because they are used only for the lookup.
    check_discount(body, key("DiscountKind").c_str(), key("DiscountPercentBasisPoints").c_str(), title);
    stored[key("Enabled")] = member(body, key("Enabled").c_str()) == true;
    stored[key("Name")] = text_or_null(body, key("Name").c_str());
    stored[key("FeePaise")] = paise_or_null(optional_amount(body, key("FeeRupees").c_str()));
    // Stored even when null, which is how switching a discount off clears the kind saved before.
    stored[key("DiscountKind")] = member(body, key("DiscountKind").c_str());
    stored[key("DiscountValuePaise")] = paise_or_null(optional_amount(body, key("DiscountValueRupees").c_str()));
    stored[key("DiscountPercentBasisPoints")] = member(body, key("DiscountPercentBasisPoints").c_str());
    const Json& stack = member(body, key("DiscountStackMode").c_str());
    // A missing or unknown mode is not put into the fields, so the stored one stays. The scope
    // below behaves differently and falls back to the entire bill.
    if (one_of(stack, kStackModes)) stored[key("DiscountStackMode")] = stack;
    const Json& scope = member(body, key("BenefitScope").c_str());
    stored[key("BenefitScope")] = one_of(scope, kScopes) ? scope : Json("ENTIRE_BILL");
    const Json& scope_json = member(body, key("BenefitScopeJson").c_str());
    stored[key("BenefitScopeJson")] = scope_json.is_object() ? scope_json : Json();
}

// A custom plan kept in `settingsJson.customTiers` as the counter reads it (rupee fields).
Json custom_tier(const Json& tier, const std::string& title) {
    if (!tier.is_object()) return Json();
    check_discount(tier, "discountKind", "discountPercentBasisPoints", title);
    const auto days = number_of(member(tier, "durationDays"));
    // The length is enforced only for a plan that is switched on, so a half-filled plan can be
    // saved while it is off.
    if (member(tier, "enabled") == true && (!days || *days < 1 || *days > kMaxPlanDays))
        refuse(title + ": validity must be 1 to 3,650 days");
    Json out = {{"enabled", member(tier, "enabled") == true},
                {"name", text_or_null(tier, "name")},
                {"durationDays", days ? Json(std::clamp<int64_t>(std::llround(*days), 1, kMaxPlanDays)) : Json()},
                {"feeRupees", nullptr},
                {"discountKind", member(tier, "discountKind")},
                {"discountValueRupees", nullptr},
                {"discountPercentBasisPoints", member(tier, "discountPercentBasisPoints")},
                {"benefitScope", one_of(member(tier, "benefitScope"), kScopes) ? tier["benefitScope"] : Json("ENTIRE_BILL")},
                {"benefitScopeJson", member(tier, "benefitScopeJson").is_object() ? tier["benefitScopeJson"] : Json()}};
    // Converting to paise and back rounds the fee to two decimals while keeping it in rupees:
    // 99.999 becomes 10000 paise and then 100.
    if (auto fee = optional_amount(tier, "feeRupees")) out["feeRupees"] = rupees_of(to_paise(*fee));
    if (auto value = optional_amount(tier, "discountValueRupees")) out["discountValueRupees"] = rupees_of(to_paise(*value));
    if (one_of(member(tier, "discountStackMode"), kStackModes)) out["discountStackMode"] = tier["discountStackMode"];
    return out;
}

// Checks both custom plans and the general rules first, then gathers the fields and saves them in
// one call. The yearly and lifetime tiers are checked as they are put into the fields, still
// before anything is written.
Reply membership_write(Call& call) {
    const ShopCaller caller = require_shop(call, Need::EngagementManage);
    const Json& body = call.body();
    if (!body.is_object()) refuse("Send the programme as a JSON object");
    const Json tier1 = custom_tier(member(body, "customTier1"), "Custom plan 1");
    const Json tier2 = custom_tier(member(body, "customTier2"), "Custom plan 2");
    const bool enabled = member(body, "enabled") == true;
    // Counts only tiers switched on in this request. A custom plan that is stored but not sent
    // does not help to meet the rule.
    const bool any_tier = member(body, "yearlyEnabled") == true || member(body, "lifetimeEnabled") == true ||
                          member(tier1, "enabled") == true || member(tier2, "enabled") == true;
    if (enabled && !any_tier) refuse("Turn on at least one membership tier");
    const auto warning = number_of(member(body, "expiringSoonDays"));
    // The reminder must be sent with each save, even when the programme is off: 29 is refused, 30
    // passes.
    if (!warning || *warning < kMinWarningDays) refuse("Expiry reminder must be at least 30 days before end date");

    Json fields = {{"enabled", enabled},
                   {"allowRenewBeforeExpiry", member(body, "allowRenewBeforeExpiry") != false},
                   {"allowRenewAfterExpiry", member(body, "allowRenewAfterExpiry") != false},
                   {"expiringSoonDays", std::llround(*warning)}};
    put_plan(fields, body, "yearly", "Yearly membership");
    put_plan(fields, body, "lifetime", "Lifetime membership");
    const Json settings = settings_of(call, caller.org.org_id);
    const Json& stored = member(member(member(settings, "shop"), "engagement"), "membership");
    // Starts from the stored object because save_block replaces settingsJson as a whole; members
    // not handled here would otherwise disappear.
    Json settings_json = member(stored, "settingsJson").is_object() ? stored["settingsJson"] : Json::object();
    const bool card = member(body, "physicalCardEnabled") == true;
    // A card can be required only when cards are in use: required sent as true with cards switched
    // off is stored as false.
    settings_json["physicalCard"] = {{"enabled", card}, {"required", card && member(body, "physicalCardRequired") == true}};
    Json tiers = member(settings_json, "customTiers").is_object() ? settings_json["customTiers"] : Json::object();
    // A plan that was not sent is null and skipped, so saving plan 1 alone keeps the stored plan
    // 2.
    if (tier1.is_object()) tiers["CUSTOM_1"] = tier1;
    if (tier2.is_object()) tiers["CUSTOM_2"] = tier2;
    settings_json["customTiers"] = tiers;
    fields["settingsJson"] = settings_json;
    save_block(call, caller.org.org_id, "membership", fields);
    return Reply::data(membership_program(shop_settings(call, caller.org.org_id)));
}

// ---- reports ----

Json membership_report(Call& call, const std::string& org_id, const Json& shop) {
    const int64_t now = call.service.now_ms();
    const auto warning = field_number(stored_block(shop, "membership"), "expiringSoonDays").value_or(kMinWarningDays);
    // A stored reminder below 30 days is raised to 30. With 45 days the window is 3,888,000,000
    // ms, more than 32 bits can hold, so the product has to stay in 64 bits.
    const int64_t window = std::llround(std::max<double>(kMinWarningDays, warning)) * kDayMs;
    int active = 0, expiring = 0, expired = 0;
    for (const auto& customer : docs(call.db(), org_id, "customers")) {
        const Json engagement = with_checkout_balances(call.db(), org_id, id_of(member(customer, "id")), engagement_of(customer, shop));
        const Json& membership = member(engagement, "membership");
        const std::string status = field_text(membership, "status").value_or("NONE");
        // These states enter none of the three counts, and a customer without a status is treated
        // as NONE.
        if (status == "NONE" || status == "CANCELLED" || status == "SUSPENDED") continue;
        const auto ends = time_ms(member(membership, "expiresAt"));
        const bool lifetime = member(membership, "isLifetime") == true || member(membership, "type") == "LIFETIME";
        // Expiry is tested first, so the next branch meets only end dates still ahead. An end
        // exactly at the present moment counts as expired. The date is ignored for lifetime
        // members, and a membership with no end date counts as active unless its status says
        // otherwise.
        if (status == "EXPIRED" || (!lifetime && ends && *ends <= now)) ++expired;
        else if (status == "EXPIRING_SOON" || (!lifetime && ends && *ends - now <= window)) ++expiring;
        else ++active;
    }
    // Membership revenue: the bills of membership sales and renewals, cancelled ones left out.
    int64_t revenue = 0;
    for (const auto& sale : docs(call.db(), org_id, "sales")) {
        if (member(sale, "status") == "CANCELLED") continue;
        if (!member(sale, "membershipCheckout").is_object() && !member(sale, "membershipRenew").is_object()) continue;
        // Prefers the total in paise and falls back to the one in rupees: 499.5 rupees add 49950.
        // The full bill total counts, including other goods on the same bill.
        revenue += std::llround(field_number(sale, "totalPaise").value_or(field_number(sale, "totalRupees").value_or(0) * 100));
    }
    return {{"activeMembers", active}, {"expiringSoon", expiring}, {"expired", expired}, {"revenueRupees", rupees_of(revenue)}};
}

// One handler for the four reports; the last part of the path chooses which, and any other word
// ends in the 404 at the bottom.
Reply engagement_report(Call& call) {
    const ShopCaller caller = require_shop(call, Need::MembershipView);
    const std::string kind = call.params.at(0);
    const std::string& org = caller.org.org_id;
    const Json shop = shop_settings(call, org);
    Database& db = call.db();
    // The loyalty, wallet and gift card reports query these tables directly, so they have to exist
    // even in a shop that has never used them.
    ensure_checkout_schema(db);
    if (kind == "membership") return Reply::data(membership_report(call, org, shop));
    if (kind == "loyalty") {
        // SUM over no rows is NULL in SQL; COALESCE turns that into 0 for a shop without balances.
        auto row = db.row("SELECT COALESCE(SUM(points), 0) FROM shop_customer_benefits WHERE org_id = ?", {org});
        const int64_t outstanding = row ? row->integer(0) : 0;
        // Points spent on bills: what each saved bill redeemed.
        int64_t redeemed = 0;
        for (const auto& sale : docs(db, org, "sales"))
            if (member(sale, "status") != "CANCELLED")
                redeemed += std::llround(std::max(0.0, field_number(sale, "loyaltyRedeemPoints").value_or(0)));
        return Reply::data({{"outstandingPoints", outstanding},
                            {"lifetimeEarned", outstanding + redeemed},
                            {"lifetimeRedeemed", redeemed}});
    }
    if (kind == "wallet") {
        // Empty wallets are left out of the count and add nothing to the sum, so both figures
        // speak of the same customers.
        auto row = db.row("SELECT COUNT(*), COALESCE(SUM(wallet_paise), 0) FROM shop_customer_benefits "
                          "WHERE org_id = ? AND wallet_paise > 0",
                          {org});
        return Reply::data({{"activeWallets", row ? row->integer(0) : 0},
                            {"totalLiabilityRupees", rupees_of(row ? row->integer(1) : 0)}});
    }
    if (kind == "gift-cards") {
        Json by_status = Json::array();
        int64_t outstanding = 0;
        // The status is derived from the balance in this order, so a card at 0 is FULLY_USED and
        // not PARTIALLY_USED. A card issued at 50000 paise with 20000 left is PARTIALLY_USED; one
        // without a recorded issue amount counts as ACTIVE while it has a balance.
        for (const auto& row : db.rows("SELECT CASE WHEN balance_paise <= 0 THEN 'FULLY_USED' "
                                       "WHEN issued_paise IS NOT NULL AND balance_paise < issued_paise THEN 'PARTIALLY_USED' "
                                       "ELSE 'ACTIVE' END AS status, "
                                       "COUNT(*), SUM(balance_paise) FROM shop_gift_cards WHERE org_id = ? "
                                       "GROUP BY status ORDER BY status",
                                       {org})) {
            // Adds the groups up in paise, so the total comes from the same query as the list and
            // agrees with it.
            outstanding += row.integer(2);
            by_status.push_back({{"status", row.text(0)}, {"count", row.integer(1)}, {"balanceRupees", rupees_of(row.integer(2))}});
        }
        return Reply::data({{"outstandingLiabilityRupees", rupees_of(outstanding)}, {"byStatus", by_status}});
    }
    throw ApiFailure{404, "NOT_FOUND", "No such engagement report"};
}

}  // namespace

// Reading a programme or a report needs MembershipView, while the PUT routes and the top-up need
// EngagementManage; each handler checks this itself, so a new route must do the same. The part
// captured in the reports path is the kind that engagement_report reads.
void add_shop_engagement_routes(Router& router) {
    router.add("PUT", "/api/v1/shop/engagement/membership/program", membership_write);
    router.add("GET", "/api/v1/shop/engagement/loyalty/program", loyalty_read);
    router.add("PUT", "/api/v1/shop/engagement/loyalty/program", loyalty_write);
    router.add("GET", "/api/v1/shop/engagement/wallet/program", wallet_read);
    router.add("PUT", "/api/v1/shop/engagement/wallet/program", wallet_write);
    router.add("POST", "/api/v1/shop/engagement/wallet/top-up", wallet_top_up);
    router.add("GET", "/api/v1/shop/engagement/gift-cards/program", gift_card_read);
    router.add("PUT", "/api/v1/shop/engagement/gift-cards/program", gift_card_write);
    router.add("GET", "/api/v1/shop/engagement/reports/([^/]+)", engagement_report);
}

}  // namespace kx::cloud::shop
