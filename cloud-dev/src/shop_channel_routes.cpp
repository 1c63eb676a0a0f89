// A restaurant's food-delivery channels: its online orders' sales per aggregator with the
// commission the aggregator keeps, the commission rates and packaging charge it works with, and
// the payouts the owner records against the aggregators' statements. Back office only (takings
// and profit), and only for restaurants.
#include <algorithm>
#include <cmath>
#include <map>


#include "report_figures.hpp"
#include "secrets.hpp"
#include "shop_floor_routes.hpp"
#include "sync_docs.hpp"

namespace kx::cloud::shop {

namespace {

// Both tables keep each record as JSON text and pull out just the columns that queries need: the
// organisation, the payout's id and the time used for sorting. The statements are IF NOT EXISTS,
// so they can run on each request without touching rows already stored.
constexpr const char* kChannelSchema = R"sql(
CREATE TABLE IF NOT EXISTS shop_channel_settings(org_id TEXT PRIMARY KEY, data TEXT NOT NULL);
CREATE TABLE IF NOT EXISTS shop_channel_payouts(org_id TEXT NOT NULL, id TEXT NOT NULL, data TEXT NOT NULL,
  created_ms INTEGER NOT NULL, PRIMARY KEY(org_id, id));
)sql";

// These are the channel values that sales are counted for and payouts may name. The order here is
// also the order of the channels in the sales answer.
const std::vector<std::string> kChannels = {"SWIGGY", "ZOMATO", "OTHER_AGGREGATOR"};

// The four handlers call this first. It checks the dashboard right, then that the shop is a
// restaurant, and then creates the tables, so the queries that follow can rely on them existing.
ShopCaller require_restaurant_back_office(Call& call) {
    const ShopCaller caller = require_shop(call, Need::Dashboard);
    if (!is_restaurant_shop(call.db(), caller.org.org_id))
        throw ApiFailure{403, "FORBIDDEN", "Delivery channels are for restaurants"};
    call.db().exec(kChannelSchema);
    return caller;
}

// Starts from the defaults and lays the stored keys over them, so a shop that has saved nothing,
// or whose record lacks a key, still gets a full set of settings.
Json channel_settings(Database& db, const std::string& org_id) {
    Json settings = {{"swiggyCommissionPercent", 22}, {"zomatoCommissionPercent", 22}, {"packagingChargePaise", "0"}};
    if (auto row = db.row("SELECT data FROM shop_channel_settings WHERE org_id = ?", {org_id})) {
        // With exceptions turned off, malformed text parses to a value that is not an object. The
        // check below then skips it and the defaults stand.
        const Json stored = Json::parse(row->text(0), nullptr, false);
        if (stored.is_object())
            for (const auto& [key, value] : stored.items()) settings[key] = value;
    }
    return settings;
}

double commission_percent(const Json& settings, const std::string& channel) {
    if (channel == "SWIGGY") return settings.value("swiggyCommissionPercent", 22.0);
    if (channel == "ZOMATO") return settings.value("zomatoCommissionPercent", 22.0);
    return 0;  // another aggregator's rate is not known here: its statement says what it kept
}

// Sales by channel over the asked period, from the bills an aggregator brought.
Reply channel_sales(Call& call, const ShopCaller& caller) {
    const ReportBounds bounds = report_bounds(call, call.service.now_ms());
    const Json settings = channel_settings(call.db(), caller.org.org_id);
    struct Row {
        int orders = 0;
        int64_t gross = 0;
    };
    std::map<std::string, Row> by_channel;
    for (const auto& sale : counted_bills(call, caller, bounds.start, bounds.end)) {
        // A bill with no channel, or with one outside the list, is left out of the figures.
        const std::string channel = field_text(sale, "channel").value_or("");
        if (std::find(kChannels.begin(), kChannels.end(), channel) == kChannels.end()) continue;
        // The first order of a channel creates its row with zero counts, so a channel without
        // orders has no row and is absent from the answer.
        Row& row = by_channel[channel];
        ++row.orders;
        row.gross += std::stoll(sale_total_paise(sale));
    }
    Json channels = Json::array();
    // Walks the fixed list because the map would give the channels in alphabetical order, with
    // OTHER_AGGREGATOR first.
    for (const std::string& channel : kChannels) {
        auto it = by_channel.find(channel);
        if (it == by_channel.end()) continue;
        // Commission is rounded once, on the channel's whole gross, and the net is gross minus
        // that rounded figure, so the two add up exactly. For example, 12345 paise at 22% is
        // 2715.9, which becomes 2716, leaving 9629 net.
        const int64_t commission = std::llround(static_cast<double>(it->second.gross) * commission_percent(settings, channel) / 100.0);
        channels.push_back({{"channel", channel},
                            {"orderCount", it->second.orders},
                            {"grossPaise", std::to_string(it->second.gross)},
                            {"commissionPaise", std::to_string(commission)},
                            {"netPaise", std::to_string(it->second.gross - commission)}});
    }
    return Reply::data({{"channels", channels}, {"periodLabel", bounds.label}});
}

Reply get_channels(Call& call) {
    const ShopCaller caller = require_restaurant_back_office(call);
    // The one path serves two answers: report=sales gives the figures, while a missing or
    // different value gives the settings.
    if (param(call, "report") == std::optional<std::string>("sales")) return channel_sales(call, caller);
    return Reply::data(channel_settings(call.db(), caller.org.org_id));
}

// Accepts a JSON number from 0 to 100 with both ends included, fractions too. A number sent as
// text is refused, unlike in paise_field.
double percent_field(const Json& body, const char* key, const char* label) {
    const Json& value = member(body, key);
    if (!value.is_number() || value.get<double>() < 0 || value.get<double>() > 100 || !std::isfinite(value.get<double>()))
        throw ApiFailure{400, "VALIDATION_ERROR", std::string(label) + " must be between 0 and 100"};
    return value.get<double>();
}

// Whole paise, given as a number or a text of digits; `label` names the field in the refusal.
int64_t paise_field(const Json& body, const char* key, const char* label, bool required = true) {
    const Json& value = member(body, key);
    // An optional field that is null counts as 0; a required one falls through to the refusal at
    // the end.
    if (value.is_null() && !required) return 0;
    if (value.is_number_integer() && value.get<int64_t>() >= 0) return value.get<int64_t>();
    // A float passes if it has no fraction: 500.0 is taken as 500, and 500.5 is refused. Below
    // 9e15 a double still holds each whole number exactly, so the cast loses nothing.
    if (value.is_number_float() && value.get<double>() >= 0 && std::floor(value.get<double>()) == value.get<double>() && value.get<double>() < 9e15)
        return static_cast<int64_t>(value.get<double>());
    // At most 15 digits are let through, so std::stoll cannot overflow. The empty check is needed
    // because an empty text has no character outside the digits and would reach std::stoll, which
    // throws on it.
    if (value.is_string() && !value.get<std::string>().empty() && value.get<std::string>().size() < 16 &&
        value.get<std::string>().find_first_not_of("0123456789") == std::string::npos)
        return std::stoll(value.get<std::string>());
    throw ApiFailure{400, "VALIDATION_ERROR", std::string(label) + " must be a whole number of paise, not below 0"};
}

Reply put_channels(Call& call) {
    const ShopCaller caller = require_restaurant_back_office(call);
    const Json& body = call.body();
    // The three fields are required and are checked before the write, so one bad value leaves the
    // stored settings as they were. The new record replaces the old one whole; it is not merged
    // into it.
    const Json settings = {{"swiggyCommissionPercent", percent_field(body, "swiggyCommissionPercent", "Swiggy commission %")},
                           {"zomatoCommissionPercent", percent_field(body, "zomatoCommissionPercent", "Zomato commission %")},
                           {"packagingChargePaise", std::to_string(paise_field(body, "packagingChargePaise", "Packaging charge"))}};
    call.db().run("INSERT INTO shop_channel_settings(org_id, data) VALUES(?, ?) ON CONFLICT(org_id) DO UPDATE SET data = excluded.data",
                  {caller.org.org_id, settings.dump()});
    return Reply::data(settings);
}

// Returns the day as text once it has proved to be a real calendar date, so post_payout can store
// and compare it directly.
std::string day_field(const Json& body, const char* key, const char* label) {
    const auto text = field_text(body, key);
    const auto at = text && text->size() == 10 ? sync_parse_time(*text + "T00:00:00Z") : std::nullopt;
    // The parsed time is written out again and must give back the same ten characters. A day such
    // as 2024-02-30 is refused here even if the parser rolls it over into March.
    if (!at || sync_iso_time(*at).substr(0, 10) != *text)
        throw ApiFailure{400, "VALIDATION_ERROR", std::string(label) + " must be a date (YYYY-MM-DD)"};
    return *text;
}

Reply get_payouts(Call& call) {
    const ShopCaller caller = require_restaurant_back_office(call);
    Json payouts = Json::array();
    // The newest 100 payouts come first; the id settles the order of payouts recorded in the same
    // millisecond.
    for (const auto& row : call.db().rows("SELECT data FROM shop_channel_payouts WHERE org_id = ? ORDER BY created_ms DESC, id LIMIT 100",
                                          {caller.org.org_id}))
        payouts.push_back(Json::parse(row.text(0)));
    return Reply::data({{"payouts", payouts}});
}

Reply post_payout(Call& call) {
    const ShopCaller caller = require_restaurant_back_office(call);
    const Json& body = call.body();
    const std::string channel = field_text(body, "channel").value_or("");
    if (std::find(kChannels.begin(), kChannels.end(), channel) == kChannels.end())
        throw ApiFailure{400, "VALIDATION_ERROR", "Channel must be SWIGGY, ZOMATO or OTHER_AGGREGATOR"};
    const std::string start = day_field(body, "periodStart", "Period start");
    const std::string end = day_field(body, "periodEnd", "Period end");
    // Dates of the form YYYY-MM-DD sort as text in calendar order, so a plain string comparison is
    // enough. Equal dates pass and mean a period of one day.
    if (start > end) throw ApiFailure{400, "VALIDATION_ERROR", "Period start must not be after period end"};
    const int64_t gross = paise_field(body, "grossPaise", "Gross payout");
    // Commission may be left out and is then recorded as 0, while gross and net must be given.
    const int64_t commission = paise_field(body, "commissionPaise", "Commission", false);
    const int64_t net = paise_field(body, "netPayoutPaise", "Net received");
    if (net > gross) throw ApiFailure{400, "VALIDATION_ERROR", "Net received cannot be more than the gross payout"};
    // Amounts are kept as text, as in the settings and the sales figures. The stored JSON is also
    // the answer, so get_payouts later returns the same record.
    const Json payout = {{"id", secrets::random_uuid()},
                         {"channel", channel},
                         {"periodStart", start},
                         {"periodEnd", end},
                         {"grossPaise", std::to_string(gross)},
                         {"commissionPaise", std::to_string(commission)},
                         {"netPayoutPaise", std::to_string(net)},
                         {"status", "RECORDED"},
                         {"createdAt", sync_iso_time(call.service.now_ms())}};
    call.db().run("INSERT INTO shop_channel_payouts(org_id, id, data, created_ms) VALUES(?,?,?,?)",
                  {caller.org.org_id, payout["id"].get<std::string>(), payout.dump(), call.service.now_ms()});
    return Reply::data(payout, 201);
}

}  // namespace

void add_shop_channel_routes(Router& router) {
    router.add("GET", "/api/v1/shop/channels", get_channels);
    router.add("PUT", "/api/v1/shop/channels", put_channels);
    router.add("GET", "/api/v1/shop/payouts", get_payouts);
    router.add("POST", "/api/v1/shop/payouts", post_payout);
}

}  // namespace kx::cloud::shop
