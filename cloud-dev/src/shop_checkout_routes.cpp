// Checkout online: the offers that apply to a cart, the bill's quote, gift-card look-ups, the
// payment QR account, and the card machine (simulated: no device is reached), with the balances
// a sale takes off once.
#include <set>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>

#include "bill_pricing.hpp"
#include "checkout_benefits.hpp"
#include "secrets.hpp"
#include "shop_records.hpp"
#include "sync_docs.hpp"
#include "test_controls.hpp"

namespace kx::cloud::shop {

namespace {

// Gift cards are stored by the hash of their code plus its last characters, and the hash is unique
// within an organisation. shop_benefit_takes holds one row per sale that has had its balances
// taken, and its primary key is what stops a second deduction. shop_terminal_next holds at most
// one waiting script per organisation, while shop_terminal_collections counts the polls of each
// payment.
constexpr const char* kCheckoutSchema = R"SQL(
CREATE TABLE IF NOT EXISTS shop_customer_benefits(
  org_id TEXT NOT NULL, customer_id TEXT NOT NULL, points INTEGER NOT NULL DEFAULT 0,
  point_value_paise INTEGER NOT NULL DEFAULT 0, wallet_paise INTEGER NOT NULL DEFAULT 0, membership TEXT,
  PRIMARY KEY(org_id, customer_id));
CREATE TABLE IF NOT EXISTS shop_gift_cards(
  id TEXT PRIMARY KEY, org_id TEXT NOT NULL, customer_id TEXT, code_hash TEXT NOT NULL,
  code_last4 TEXT NOT NULL, balance_paise INTEGER NOT NULL, issued_paise INTEGER, UNIQUE(org_id, code_hash));
CREATE TABLE IF NOT EXISTS shop_benefit_takes(org_id TEXT NOT NULL, client_id TEXT NOT NULL, PRIMARY KEY(org_id, client_id));
CREATE TABLE IF NOT EXISTS shop_branch_upi(branch_id TEXT PRIMARY KEY, org_id TEXT NOT NULL, vpa TEXT NOT NULL,
  show_qr INTEGER NOT NULL DEFAULT 1);
CREATE TABLE IF NOT EXISTS shop_staff_upi(id TEXT PRIMARY KEY, org_id TEXT NOT NULL, staff_id TEXT NOT NULL,
  label TEXT NOT NULL, vpa TEXT NOT NULL, position INTEGER NOT NULL DEFAULT 0, branch_id TEXT,
  is_default INTEGER NOT NULL DEFAULT 0);
CREATE TABLE IF NOT EXISTS shop_terminal_collections(
  external_id TEXT PRIMARY KEY, org_id TEXT NOT NULL, amount_paise INTEGER NOT NULL, script TEXT NOT NULL,
  after_polls INTEGER NOT NULL DEFAULT 0, polls INTEGER NOT NULL DEFAULT 0, created_ms INTEGER NOT NULL);
CREATE TABLE IF NOT EXISTS shop_terminal_next(org_id TEXT PRIMARY KEY, script TEXT NOT NULL,
  after_polls INTEGER NOT NULL DEFAULT 0);
)SQL";

// A cart line with this id is kept out of the catalogue, offer and membership discounts in the
// quote, as is a line marked skipBillDiscounts.
constexpr const char* kMembershipLineId = "__membership_upsell__";

// Rounds half up to two decimals. The tiny addition rescues halves that floating point stores just
// too low: 1.005 * 100 comes out as 100.49999999999999, which would round to 1.00 without it and
// gives 1.01 with it.
double round2(double value) { return std::floor(value * 100 + 0.5 + 1e-9) / 100; }
// Rounds the same way as round2, so an amount gives the same paise whichever of the two it passes
// through.
int64_t to_paise(double rupees) { return static_cast<int64_t>(std::llround(std::floor(rupees * 100 + 0.5 + 1e-9))); }
double rupees(int64_t paise) { return static_cast<double>(paise) / 100; }
int64_t whole(double value) { return static_cast<int64_t>(std::llround(value)); }

std::string upper(std::string text) {
    for (auto& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// The code is trimmed and put in capitals before hashing, so "ab12 " and "AB12" find the same
// card. Seeding must prepare codes in the same way, or a lookup would miss them.
std::string gift_code_hash(const std::string& code) { return secrets::sha256_hex(upper(trim(code))); }

// Loads the organisation's inventory once, keyed by id, so that pricing a cart needs no query per
// line. If two records share an id, the later one stays.
std::map<std::string, Json> stock_rows(Call& call, const std::string& org_id) {
    std::map<std::string, Json> stock;
    for (auto& row : docs(call.db(), org_id, "inventory")) {
        // The key is read first: the assignment takes its value by value, moved out before the key is read.
        std::string id = id_of(member(row, "id"));
        stock[std::move(id)] = std::move(row);
    }
    return stock;
}

// Returns a shared null value when the line names no stock or unknown stock, so callers can read
// fields from the result without a check. Otherwise the reference points into the map, which must
// outlive it.
const Json& stock_row(const std::map<std::string, Json>& stock, const Json& line) {
    static const Json none;
    const auto id = field_text(line, "inventoryItemId");
    const auto found = id ? stock.find(*id) : stock.end();
    return found == stock.end() ? none : found->second;
}

// ---- offers ----

struct OfferLine {
    double qty = 0;
    double price = 0;  // the unit price after the catalogue discount
    double gross = 0;
    // An id or category that is absent stays empty and matches no offer list; see contains.
    std::optional<std::string> item, product, category;
    std::string name;
};

// Gives exactly one entry per cart item, in cart order. The discounts worked out later are matched
// to items by position, so no item may be dropped here.
std::vector<OfferLine> offer_lines(const Json& items, const std::map<std::string, Json>& stock) {
    std::vector<OfferLine> out;
    for (const auto& item : items) {
        OfferLine line;
        // Negative or missing quantities and prices count as 0, so a line's gross cannot go below
        // zero and feed a negative discount.
        line.qty = std::max(0.0, field_number(item, "qty").value_or(0));
        line.price = std::max(0.0, field_number(item, "priceRupees").value_or(0));
        line.gross = round2(line.qty * line.price);
        line.name = field_text(item, "name").value_or("");
        line.item = field_text(item, "inventoryItemId");
        const Json& row = stock_row(stock, item);
        line.product = field_text(item, "productId");
        // The product named on the cart line wins; the stock record fills it in when the line has
        // none. The category, by contrast, is read from the stock record alone.
        if (!line.product) line.product = field_text(row, "productId");
        line.category = field_text(member(row, "sectorMeta"), "category");
        out.push_back(line);
    }
    return out;
}

// Anything but an array gives an empty list, and entries that cannot be read as text are dropped,
// so an offer with a missing list simply names nothing.
std::vector<std::string> texts_of(const Json& value) {
    std::vector<std::string> out;
    if (value.is_array())
        for (const auto& entry : value)
            if (auto text = text_of(entry)) out.push_back(*text);
    return out;
}

bool contains(const std::vector<std::string>& list, const std::optional<std::string>& id) {
    return id && std::find(list.begin(), list.end(), *id) != list.end();
}

// A category offer reaches a line of that category; the stand-in also takes a line whose name
// holds the category key ("tea" reaches "Assam Tea 250 g"), as its demo items carry no category.
bool in_category(const std::vector<std::string>& keys, const OfferLine& line) {
    for (const auto& key : keys) {
        if (line.category && lower(*line.category) == lower(key)) return true;
        if (lower(line.name).find(lower(key)) != std::string::npos) return true;
    }
    return false;
}

// An offer without isActive counts as active, and a date that is missing or cannot be read leaves
// that side open. Both ends are inclusive, since an offer is refused only when its start is later
// than now or its end is earlier.
bool offer_running(const Json& offer, const ShopCaller& caller, int64_t now_ms) {
    if (member(offer, "isActive") == false) return false;
    if (auto start = time_ms(member(offer, "startDate")); start && *start > now_ms) return false;
    if (auto end = time_ms(member(offer, "endDate")); end && *end < now_ms) return false;
    // The branch list matters only when applyToAllBranches is explicitly false and the caller
    // belongs to a branch. A caller without a branch sees the offer whatever its list says.
    if (member(offer, "applyToAllBranches") == false && caller.branch)
        return contains(texts_of(member(offer, "branchIds")), caller.branch);
    return true;
}

// Spreads an amount over the reached lines in proportion to what they cost, by largest remainder.
std::vector<double> spread(const std::vector<OfferLine>& lines, const std::vector<bool>& reached, double amount) {
    // The work is done in whole paise so that the shares are exact, and turned back into rupees at
    // the end. Lines the offer does not reach are passed as skipped but keep their place, so share
    // i still belongs to line i.
    std::vector<int64_t> bases;
    std::vector<bool> skip;
    for (size_t i = 0; i < lines.size(); ++i) {
        bases.push_back(pricing::paise_of(lines[i].gross));
        skip.push_back(!reached[i]);
    }
    std::vector<double> shares;
    for (int64_t share : pricing::spread_paise(bases, pricing::paise_of(std::max(0.0, amount)), skip)) shares.push_back(rupees(share));
    return shares;
}

// The rupees one offer takes off each line, or nothing when the cart does not qualify.
std::optional<std::vector<double>> offer_shares(const Json& offer, const std::vector<OfferLine>& lines) {
    // Works in three steps: mark the lines the offer reaches, compute a share per line according
    // to the type, and reject a result that saves nothing. A type not handled below gives no
    // offer.
    const std::string type = field_text(offer, "discountType").value_or("");
    const double value = std::max(0.0, field_number(offer, "discountValue").value_or(0));
    const auto products = texts_of(member(offer, "productIds"));
    const auto categories = texts_of(member(offer, "categoryKeys"));
    double gross = 0;
    for (const auto& line : lines) gross += line.gross;
    gross = round2(gross);
    std::vector<bool> all(lines.size(), true);
    std::vector<bool> reached(lines.size(), false);
    for (size_t i = 0; i < lines.size(); ++i) {
        const bool named = contains(products, lines[i].product) || contains(products, lines[i].item);
        // The prefix of the type decides how a line is reached. BILL_EXCLUDE_ turns the lists
        // round: it reaches the lines that are neither named nor in a listed category. Types
        // without these prefixes leave the flags false and either ignore them or set them later.
        if (type.rfind("PRODUCT_", 0) == 0) reached[i] = named;
        else if (type.rfind("CATEGORY_", 0) == 0) reached[i] = in_category(categories, lines[i]);
        else if (type.rfind("BILL_EXCLUDE_", 0) == 0) reached[i] = !named && !in_category(categories, lines[i]);
    }
    std::vector<double> shares(lines.size(), 0);
    if (type == "PERCENT") {
        // Each line is rounded on its own, so the total can differ by a paisa from the percentage
        // of the whole cart. Two lines of 33.33 at 10% give 3.33 each, 6.66 together, while 10% of
        // 66.66 would round to 6.67.
        for (size_t i = 0; i < lines.size(); ++i) shares[i] = round2(lines[i].gross * std::min(value, 100.0) / 100);
    } else if (type == "FIXED_AMOUNT") {
        shares = spread(lines, all, value);
    } else if (type == "CART_MIN_FLAT") {
        const auto min_paise = field_number(offer, "minPurchasePaise");
        // The minimum in paise takes precedence over the one in rupees: 50000 paise means a cart
        // of at least 500 rupees.
        const double minimum = min_paise ? *min_paise / 100 : field_number(offer, "minPurchaseRupees").value_or(0);
        // Half a paisa of slack lets a cart that equals the minimum qualify even if floating point
        // puts its sum slightly under it.
        if (gross + 0.005 < minimum) return std::nullopt;
        shares = spread(lines, all, value);
    } else if (type == "PRODUCT_PERCENT" || type == "CATEGORY_PERCENT" || type == "BILL_EXCLUDE_PERCENT") {
        for (size_t i = 0; i < lines.size(); ++i)
            if (reached[i]) shares[i] = round2(lines[i].gross * std::min(value, 100.0) / 100);
    } else if (type == "PRODUCT_FIXED" || type == "CATEGORY_FIXED") {
        // The fixed value is per unit, not per line: 10 rupees off with a quantity of 3 takes 30,
        // but no more than the line costs.
        for (size_t i = 0; i < lines.size(); ++i)
            if (reached[i]) shares[i] = round2(std::min(lines[i].gross, value * lines[i].qty));
    } else if (type == "BILL_EXCLUDE_FIXED") {
        // Here the value is one amount for the whole bill, shared out among the lines that are not
        // excluded.
        shares = spread(lines, reached, value);
    } else if (type == "BUY_X_GET_X" || type == "BUY_X_GET_Y") {
        // Per whole group of buy + free units the free ones cost nothing: of one item for the
        // same-item kind, else the cheapest units among all the selected products.
        const auto buy = static_cast<int64_t>(std::floor(field_number(offer, "buyQuantity").value_or(0)));
        const auto get = static_cast<int64_t>(std::floor(field_number(offer, "getQuantity").value_or(0)));
        // Both numbers must be at least 1, which also keeps buy + get from being zero in the
        // divisions below.
        if (buy < 1 || get < 1) return std::nullopt;
        // Only whole units count towards a group, so 2.5 counts as 2. The small addition keeps a
        // quantity stored as 2.9999999999 from dropping to 2.
        const auto units = [](const OfferLine& line) { return static_cast<int64_t>(std::floor(line.qty + 1e-9)); };
        // The flags are set here because these types have none of the prefixes tested above, so
        // the lines are still marked as not reached.
        for (size_t i = 0; i < lines.size(); ++i)
            reached[i] = contains(products, lines[i].product) || contains(products, lines[i].item);
        if (type == "BUY_X_GET_X") {
            // Each line forms its own groups, and the integer division drops an unfinished one.
            // With buy 2 get 1 and 7 units at 40 rupees, 7 / 3 gives 2 groups, so 2 units are free
            // and the line loses 80.
            for (size_t i = 0; i < lines.size(); ++i)
                if (reached[i]) shares[i] = round2(std::min(lines[i].gross, (units(lines[i]) / (buy + get)) * get * lines[i].price));
        } else {
            int64_t count = 0;
            std::vector<size_t> order;
            for (size_t i = 0; i < lines.size(); ++i)
                if (reached[i]) {
                    count += units(lines[i]);
                    order.push_back(i);
                }
            // Puts the cheapest lines first so that the free units come from them. The stable sort
            // leaves equally priced lines in cart order, which keeps the result the same from one
            // call to the next.
            std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return lines[a].price < lines[b].price; });
            // Groups are formed from the units of the selected lines together. With buy 2 get 1,
            // two units at 100 and one at 60 make one group, so one unit is free and 60 comes off
            // the cheaper line.
            int64_t free = (count / (buy + get)) * get;
            for (size_t i : order) {
                // Takes as many free units as the line has and carries the rest to the next dearer
                // line. Once none are left, the remaining lines get a share of 0.
                const int64_t take = std::min(free, units(lines[i]));
                shares[i] = round2(std::min(lines[i].gross, take * lines[i].price));
                free -= take;
            }
        }
    } else {
        return std::nullopt;
    }
    double total = 0;
    for (double share : shares) total += share;
    // After rounding, anything at or under this limit is zero, so an offer that would save nothing
    // is not reported as applicable.
    if (round2(total) <= 0.004) return std::nullopt;
    return shares;
}

// Holds the outcome twice: answer is the JSON sent to the preview's caller, while line_discounts
// and discount are the plain numbers that further pricing can use.
struct OfferResult {
    Json answer;
    // Has one entry for each item passed in, in the same order, and zeros where nothing was taken
    // off.
    std::vector<double> line_discounts;
    double discount = 0;
};

// Tries each running offer against the whole cart, sorts those that qualify by what they save, and
// applies at most one. The selected id may be null, which leaves the choice to the rule below;
// skip lists the offers but applies none.
OfferResult evaluate_offers(Call& call, const ShopCaller& caller, const Json& items, const Json& selected, bool skip,
                            const std::map<std::string, Json>& stock) {
    const auto lines = offer_lines(items, stock);
    double gross = 0;
    for (const auto& line : lines) gross += line.gross;
    gross = round2(gross);
    struct Found {
        Json offer;
        std::vector<double> shares;
        double total;
    };
    std::vector<Found> found;
    const int64_t now = call.service.now_ms();
    for (auto& offer : docs(call.db(), caller.org.org_id, "offers")) {
        if (!offer_running(offer, caller, now)) continue;
        auto shares = offer_shares(offer, lines);
        if (!shares) continue;
        double total = 0;
        for (double share : *shares) total += share;
        found.push_back({std::move(offer), std::move(*shares), round2(total)});
    }
    // The largest saving comes first, and offers with equal savings keep their stored order. This
    // order is shown to the caller and also decides which offer is picked automatically.
    std::stable_sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.total > b.total; });
    Json applicable = Json::array();
    for (const auto& f : found)
        applicable.push_back({{"offerId", id_of(member(f.offer, "id"))},
                              {"name", field_text(f.offer, "name").value_or("Offer")},
                              {"discountRupees", f.total}});
    const Found* chosen = nullptr;
    if (!skip) {
        const auto wanted = text_of(selected);
        for (const auto& f : found) {
            // With an id given, only that offer will do, and if it does not qualify nothing takes
            // its place. Without one, the best offer that leaves something to pay is taken: on a
            // cart of 100, an offer worth 100 is listed but passed over, because it is not below
            // 99.995.
            if (wanted ? id_of(member(f.offer, "id")) == *wanted : f.total < gross - 0.005) {
                // The pointer refers to an element of found, so the vector must not be added to or
                // sorted after this.
                chosen = &f;
                break;
            }
        }
    }
    OfferResult result;
    // Filled with zeros first, so the answer has a number for each line even when no offer is
    // applied.
    result.line_discounts.assign(lines.size(), 0);
    Json details = Json::array();
    if (chosen) {
        result.line_discounts = chosen->shares;
        result.discount = chosen->total;
        details.push_back({{"offerId", id_of(member(chosen->offer, "id"))},
                           {"name", field_text(chosen->offer, "name").value_or("Offer")},
                           {"discountRupees", chosen->total}});
    }
    result.answer = {{"applicableOffers", applicable},
                     {"offerDiscountRupees", result.discount},
                     {"offerDetails", details},
                     {"lineDiscountRupees", result.line_discounts}};
    return result;
}

// Entries that are not objects are dropped, so positions in later lists refer to this filtered
// list and not to the array as it was sent.
Json items_of(const Json& body) {
    Json items = Json::array();
    if (member(body, "items").is_array())
        for (const auto& item : body["items"])
            if (item.is_object()) items.push_back(item);
    return items;
}

Reply offers_preview(Call& call) {
    const ShopCaller caller = require_shop(call, Need::Bill);
    const Json& body = call.body();
    const Json items = items_of(body);
    const auto stock = stock_rows(call, caller.org.org_id);
    // The items' prices are used as they were sent, with no catalogue discount worked out here.
    // The quote, in contrast, lowers the prices itself before it asks for offers.
    return Reply::data(
        evaluate_offers(call, caller, items, member(body, "selectedOfferId"), member(body, "skipOffer") == true, stock)
            .answer);
}

// ---- balances ----

struct Balances {
    int64_t points = 0;
    int64_t point_value_paise = 0;
    int64_t wallet_paise = 0;
};

// No customer, or a customer without a row, gives zero balances, so the quote can apply its limits
// without a special case.
Balances balances_of(Database& db, const std::string& org_id, const std::optional<std::string>& customer_id) {
    Balances out;
    if (!customer_id) return out;
    auto row = db.row("SELECT points, point_value_paise, wallet_paise FROM shop_customer_benefits "
                      "WHERE org_id = ? AND customer_id = ?",
                      {org_id, *customer_id});
    if (!row) return out;
    return {row->integer(0), row->integer(1), row->integer(2)};
}

struct GiftCard {
    std::string id;
    int64_t balance_paise = 0;
};

// A blank code is turned away before hashing. A code is looked up within the organisation, so
// another shop's card is not found.
std::optional<GiftCard> gift_card(Database& db, const std::string& org_id, const std::string& code) {
    if (trim(code).empty()) return std::nullopt;
    auto row = db.row("SELECT id, balance_paise FROM shop_gift_cards WHERE org_id = ? AND code_hash = ?",
                      {org_id, gift_code_hash(code)});
    if (!row) return std::nullopt;
    return GiftCard{row->text(0), row->integer(1)};
}

// ---- the quote ----

double catalogue_discount(const Json& item, double gross, double qty) {
    const std::string kind = field_text(item, "catalogDiscountKind").value_or("");
    const double value = std::max(0.0, field_number(item, "catalogDiscountValue").value_or(0));
    if (kind == "PERCENT") {
        double percent = std::min(value, 100.0);
        // The applied percentage can lower the discount but not raise it: a 20% discount with 15
        // applied gives 15%, and with 30 applied it stays at 20%.
        if (auto applied = field_number(item, "catalogDiscountPercentApplied"))
            percent = std::min(percent, std::max(0.0, *applied));
        return round2(std::min(gross, gross * percent / 100));
    }
    // A fixed catalogue discount is per unit and stops at the line's gross.
    if (kind == "FIXED") return round2(std::min(gross, value * qty));
    return 0;
}

// Decimal places stay on unless the block for this kind of bill or the general invoice block
// explicitly says false. A missing setting counts as on.
bool use_decimal_places(const Json& settings, bool retail) {
    const Json& block = member(settings, retail ? "retailInvoice" : "taxInvoice");
    return member(block, "useDecimalPlaces") != false && member(member(settings, "invoice"), "useDecimalPlaces") != false;
}

// Prices the cart in a fixed order: catalogue discount, offer, membership, store discount and tax,
// then points, exchange credit, wallet and gift card. Each step works on what the earlier ones
// left, so moving one changes the amounts. Balances are read here but not reduced;
// take_sale_benefits does that for a sale.
Reply quote(Call& call) {
    const ShopCaller caller = require_shop(call, Need::Bill);
    ensure_checkout_schema(call.db());
    const Json& body = call.body();
    const Json items = items_of(body);
    const bool retail = member(body, "invoiceKind") == "RETAIL";
    // A retail bill carries no tax, so the included flag is ignored for it, and the bill's rate
    // and the lines' rates are set to 0.
    const bool included = !retail && member(body, "taxIncluded") == true;
    const double bill_rate = retail ? 0 : std::max(0.0, field_number(body, "taxRatePercent").value_or(0));
    const auto stock = stock_rows(call, caller.org.org_id);
    const Json settings = shop_settings(call, caller.org.org_id);

    pricing::BillPricingInput bill;
    Json products = Json::array();
    // Maps a position in products back to its position in items, since lines that skip discounts
    // are left out of products. With the membership line in the middle of three, it holds 0 and 2.
    std::vector<size_t> product_index;
    for (size_t i = 0; i < items.size(); ++i) {
        const Json& item = items[i];
        pricing::BillLine line;
        line.qty = field_number(item, "qty").value_or(0);
        line.price_rupees = field_number(item, "priceRupees").value_or(0);
        const int64_t gross = pricing::line_gross_paise(line.qty, line.price_rupees);
        line.skip = member(item, "skipBillDiscounts") == true || member(item, "id") == kMembershipLineId;
        // The clamp keeps the discount between nothing and the line's full price, so the amount
        // left cannot be negative.
        line.catalogue_paise = line.skip ? 0 : std::clamp<int64_t>(pricing::paise_of(catalogue_discount(item, rupees(gross), line.qty)), 0, gross);
        const Json& row = stock_row(stock, item);
        // The stock record's rate comes first, then the rate sent with the item, and the bill's
        // rate only when neither is present.
        auto rate = field_number(row, "gstRatePercent");
        if (!rate) rate = field_number(item, "gstRatePercent");
        line.rate_percent = retail ? 0 : std::max(0.0, rate.value_or(bill_rate));
        if (!line.skip) {
            Json priced = item;
            const double after = rupees(gross - line.catalogue_paise);
            // Offers are worked out on the unit price left after the catalogue discount: 3 units
            // with 100 gross and 10 off become 30 each. A line without a positive quantity keeps
            // its own price, which avoids a division by zero.
            priced["priceRupees"] = line.qty > 0 ? round2(after / line.qty) : std::max(0.0, line.price_rupees);
            products.push_back(priced);
            product_index.push_back(i);
        }
        bill.lines.push_back(line);
    }
    // Reads bill.lines by position, so it may be called only once the loop above has filled them.
    const auto after_catalogue = [&](size_t i) {
        const auto& line = bill.lines[i];
        return pricing::line_gross_paise(line.qty, line.price_rupees) - line.catalogue_paise;
    };

    // The one offer, then the customer's membership rule, per line.
    bill.offer_paise.assign(items.size(), 0);
    bill.membership_paise.assign(items.size(), 0);
    // The offers see only the lines open to discounts, so their results are numbered by position
    // in products and have to go back through product_index.
    const OfferResult offers =
        evaluate_offers(call, caller, products, member(body, "selectedOfferId"), member(body, "skipOffer") == true, stock);
    for (size_t k = 0; k < product_index.size(); ++k) {
        const size_t i = product_index[k];
        // The rounded unit price can make a line look dearer than it is: 200 over 3 units becomes
        // 66.67 each, or 200.01 together. The clamp holds the discount to the real 200.
        bill.offer_paise[i] = std::clamp<int64_t>(pricing::paise_of(offers.line_discounts.at(k)), 0, after_catalogue(i));
    }
    const auto customer_id = field_text(body, "customerId");
    if (customer_id) {
        // An unknown customer id is not an error; the quote simply goes on without a membership
        // discount.
        if (auto customer = doc(call.db(), caller.org.org_id, "customers", *customer_id)) {
            // The stored checkout membership is merged in before the preview, so it can earn a
            // discount even when the customer's own record shows none.
            const Json engagement =
                with_checkout_balances(call.db(), caller.org.org_id, *customer_id, engagement_of(*customer, settings));
            Json member_lines = Json::array();
            for (size_t k = 0; k < product_index.size(); ++k) {
                Json line = items[product_index[k]];
                const size_t i = product_index[k];
                // The membership rule is given what is left of the line after the catalogue
                // discount and the offer: 100 with 10 off by an offer goes in as 90.
                line["lineTotalRupees"] = rupees(after_catalogue(i) - bill.offer_paise[i]);
                member_lines.push_back(line);
            }
            const Json preview = membership_preview_of(&engagement, member_lines, stock);
            for (size_t k = 0; k < product_index.size(); ++k) {
                const double share = number_of(preview["lineDiscountRupees"].at(k)).value_or(0);
                // A share that is missing or negative counts as 0, so the membership step cannot
                // raise a price.
                bill.membership_paise[product_index[k]] = pricing::paise_of(std::max(0.0, share));
            }
        }
    }

    // The store discount, a percentage or rupees, is spread over the lines before tax.
    const auto percent = field_number(body, "discountPercent");
    // When a percentage is sent it wins, even if it is 0, and discountRupees is then ignored.
    bill.store = percent ? pricing::StoreDiscount{true, std::max(0.0, *percent)}
                         : pricing::StoreDiscount{false, std::max(0.0, field_number(body, "discountRupees").value_or(0))};
    bill.tax_included = included;
    bill.retail = retail;
    bill.use_decimal_places = use_decimal_places(settings, retail);
    const pricing::BillPricing priced = pricing::price_bill(bill);

    // Points, then the wallet and a gift card, within their balances.
    const Balances balances = balances_of(call.db(), caller.org.org_id, customer_id);
    // Part points are dropped and a negative request becomes 0: 12.7 asked is 12. The next line
    // limits the request to the points held.
    const int64_t asked_points = std::max<int64_t>(0, whole(std::floor(field_number(body, "loyaltyRedeemPoints").value_or(0))));
    const int64_t points = std::min(asked_points, balances.points);
    const int64_t total_paise = priced.total;
    const int64_t exchange_paise = to_paise(std::max(0.0, field_number(body, "exchangeCreditRupees").value_or(0)));
    // Points cannot be worth more than the bill. At 25 paise a point, 500 points are worth 12500,
    // but on a bill of 10000 they count for 10000.
    const int64_t loyalty_paise = std::min(points * balances.point_value_paise, std::max<int64_t>(0, total_paise));
    int64_t bill_paise = total_paise - loyalty_paise - exchange_paise;
    const bool exchange = exchange_paise > 0;
    // Without an exchange the bill stops at zero. With one it may go negative, which shows what
    // the shop owes the customer: a bill of 50000 against a credit of 80000 gives -30000.
    if (!exchange) bill_paise = std::max<int64_t>(0, bill_paise);
    const int64_t wallet_asked = to_paise(std::max(0.0, field_number(body, "walletPaymentRupees").value_or(0)));
    // The wallet pays the smallest of what was asked, what it holds and what is still owed. The
    // upper limit is raised to 0 for a negative bill, because std::clamp needs a range whose ends
    // are in order.
    const int64_t wallet = std::clamp<int64_t>(std::min(wallet_asked, balances.wallet_paise), 0, std::max<int64_t>(0, bill_paise));
    int64_t due = bill_paise - wallet;
    // The gift card comes last and covers as much of the rest as its balance allows; the caller
    // does not choose the amount. An unknown code changes nothing here, where the lookup route
    // would answer 404.
    if (auto card = gift_card(call.db(), caller.org.org_id, field_text(body, "giftCardCode").value_or("")))
        due -= std::clamp<int64_t>(card->balance_paise, 0, std::max<int64_t>(0, due));
    if (!exchange) due = std::max<int64_t>(0, due);
    // billTotalRupees is the amount after points and exchange credit but before the wallet and
    // gift card; tenderDueRupees is what remains to be collected after those two.
    return Reply::data({{"quote",
                         {{"billTotalRupees", rupees(bill_paise)},
                          {"tenderDueRupees", rupees(due)},
                          {"loyaltyRedeemValueRupees", rupees(loyalty_paise)}}}});
}

// ---- gift cards ----

Reply gift_card_lookup(Call& call) {
    const ShopCaller caller = require_shop(call, Need::Bill);
    ensure_checkout_schema(call.db());
    const auto code = param(call, "code");
    // A request without a code and one with a code unknown to this organisation end in the same
    // 404. A card with nothing left on it is still found and shows a balance of 0.
    auto row = code ? call.db().row("SELECT code_last4, balance_paise FROM shop_gift_cards WHERE org_id = ? AND code_hash = ?",
                                    {caller.org.org_id, gift_code_hash(*code)})
                    : std::nullopt;
    if (!row) throw ApiFailure{404, "NOT_FOUND", "Gift card not found"};
    return Reply::data({{"codeLast4", row->text(0)}, {"balanceRupees", rupees(row->integer(1))}});
}

// ---- the payment QR account ----

std::string upi_qr_label(const Json& settings) {
    return field_text(settings, "defaultUpiQrLabel").value_or("Pay via this");
}

// Without resolve=1 this lists the accounts. With it, one account is picked: a staff member's if
// there is one to offer, else the branch's, else null data, which means there is no QR to show.
Reply staff_upi(Call& call) {
    const ShopCaller caller = require_shop(call, Need::ShopRead);
    ensure_checkout_schema(call.db());
    if (call.query("resolve") != "1") return list_staff_upi_accounts(call, caller);
    const Json settings = shop_settings(call, caller.org.org_id);
    std::optional<std::string> branch = caller.branch;
    // A caller tied to a branch keeps that branch even when another is asked for; a caller without
    // one may name it. This is the branch used for the fallback account below.
    if (auto asked = param(call, "branchId"); asked && (!caller.branch || *asked == *caller.branch)) branch = asked;
    if (auto staff_id = param(call, "staffId")) {
        // A counter is offered the member's every-branch accounts and its own branch's, the default first.
        const std::string here = param(call, "branchId").value_or(caller.branch.value_or(""));
        auto rows = call.db().rows("SELECT s.id, s.label, s.vpa, st.name FROM shop_staff_upi s JOIN staff st ON st.id = s.staff_id "
                                   "WHERE s.org_id = ? AND s.staff_id = ? AND (s.branch_id IS NULL OR s.branch_id = ?) "
                                   "ORDER BY s.is_default DESC, s.position, s.id",
                                   {caller.org.org_id, *staff_id, here});
        if (!rows.empty()) {
            Json options = Json::array();
            // The query puts the default account first, so 0 stands for it. An asked id that is
            // not among the rows leaves the choice there.
            size_t chosen = 0;
            const auto wanted = param(call, "staffUpiId");
            for (size_t i = 0; i < rows.size(); ++i) {
                options.push_back({{"id", rows[i].text(0)}, {"label", rows[i].text(1)}, {"vpa", rows[i].text(2)}});
                if (wanted && rows[i].text(0) == *wanted) chosen = i;
            }
            return Reply::data({{"id", rows[chosen].text(0)},
                                {"vpa", rows[chosen].text(2)},
                                {"payeeName", rows[chosen].text(3)},
                                {"label", rows[chosen].text(1)},
                                {"source", "staff"},
                                {"defaultShowUpiQrOnInvoice", true},
                                {"upiQrLabel", upi_qr_label(settings)},
                                {"options", options}});
        }
    }
    if (!branch) return Reply::data(nullptr);
    // The join to branches ties the account to the caller's organisation, so a branch id from
    // another one finds nothing.
    auto row = call.db().row("SELECT u.vpa, u.show_qr, b.name FROM shop_branch_upi u JOIN branches b ON b.id = u.branch_id "
                             "WHERE u.branch_id = ? AND b.org_id = ?",
                             {*branch, caller.org.org_id});
    // An account row with an empty payment id is treated the same as no row.
    if (!row || row->text(0).empty()) return Reply::data(nullptr);
    // The "branch:" prefix tells this id apart from a staff account's. If it comes back on a sale,
    // note_sale_payment_qr sees the prefix and uses the branch's account.
    return Reply::data({{"id", "branch:" + *branch},
                        {"vpa", row->text(0)},
                        {"payeeName", row->text(2)},
                        {"label", nullptr},
                        {"source", "branch"},
                        {"defaultShowUpiQrOnInvoice", row->flag(1)},
                        {"upiQrLabel", upi_qr_label(settings)},
                        {"options", Json::array()}});
}

// ---- the card machine ----

// A machine is configured in the bill settings (any invoice block); its keys stay in the cloud.
bool terminal_configured(const Json& settings) {
    // One usable block is enough. It must be enabled, name a provider other than "none", and hold
    // either a bridge address or a merchant id.
    for (const char* block : {"taxInvoice", "retailInvoice", "invoice"}) {
        const Json& terminal = member(member(settings, block), "paymentTerminal");
        if (member(terminal, "enabled") != true) continue;
        const std::string provider = field_text(terminal, "provider").value_or("none");
        if (provider != "none" && (field_text(terminal, "bridgeUrl") || field_text(terminal, "mid"))) return true;
    }
    return false;
}

// Takes the provider of the first enabled block in the same order as terminal_configured, and
// falls back to "generic_bridge" when none is named.
std::string terminal_provider(const Json& settings) {
    for (const char* block : {"taxInvoice", "retailInvoice", "invoice"}) {
        const Json& terminal = member(member(settings, block), "paymentTerminal");
        if (member(terminal, "enabled") == true) return field_text(terminal, "provider").value_or("generic_bridge");
    }
    return "generic_bridge";
}

// Both terminal routes call this before they read or write a payment, so a shop without a
// configured machine gets a 400 and leaves no rows behind.
void require_terminal(Call& call, const ShopCaller& caller) {
    if (!terminal_configured(shop_settings(call, caller.org.org_id)))
        throw ApiFailure{400, "VALIDATION_ERROR", "Configure a card machine in Invoice Settings first"};
}

Reply terminal_request(Call& call) {
    const ShopCaller caller = require_shop(call, Need::Bill);
    ensure_checkout_schema(call.db());
    require_terminal(call, caller);
    const Json& body = call.body();
    // The amount must arrive as text; a JSON number becomes an empty text here and is refused
    // below.
    const std::string amount = member(body, "amountPaise").is_string() ? body["amountPaise"].get<std::string>() : "";
    // Digits alone rule out signs, spaces and fractions, and at most 12 of them keep std::stoll
    // within range. This test must come before the conversion.
    const bool digits = !amount.empty() && amount.size() <= 12 &&
                        std::all_of(amount.begin(), amount.end(), [](char c) { return c >= '0' && c <= '9'; });
    if (!digits || std::stoll(amount) <= 0)
        throw ApiFailure{400, "VALIDATION_ERROR", "amountPaise must be whole paise above 0, as text"};
    // Using up the waiting script and storing the payment belong together, so they are committed
    // as one step.
    Transaction tx(call.db());
    std::string script = "default";
    int64_t after_polls = 0;
    if (auto next = call.db().row("SELECT script, after_polls FROM shop_terminal_next WHERE org_id = ?", {caller.org.org_id})) {
        script = next->text(0);
        after_polls = next->integer(1);
        // A script serves one payment. It is deleted once read, so the next request goes back to
        // "default" unless a new one is set.
        call.db().run("DELETE FROM shop_terminal_next WHERE org_id = ?", {caller.org.org_id});
    }
    const std::string external_id = secrets::random_uuid();
    const int64_t now = call.service.now_ms();
    // The script is copied into the payment's own row, so a script set later does not change a
    // payment already under way.
    call.db().run("INSERT INTO shop_terminal_collections(external_id, org_id, amount_paise, script, after_polls, created_ms) "
                  "VALUES(?,?,?,?,?,?)",
                  {external_id, caller.org.org_id, static_cast<int64_t>(std::stoll(amount)), script, after_polls, now});
    tx.commit();
    return Reply::data({{"displayHint", "Ask the customer to tap, insert or scan on the card machine"},
                        {"externalId", external_id},
                        {"txnDate", sync_iso_time(now).substr(0, 10)},
                        {"merchantTxnId", "KX" + std::to_string(now)},
                        {"provider", terminal_provider(shop_settings(call, caller.org.org_id))}});
}

// Nothing moves a payment forward except this call. Each one adds a poll to the stored count, and
// the answer follows from the script and that count.
Reply terminal_status(Call& call) {
    const ShopCaller caller = require_shop(call, Need::Bill);
    ensure_checkout_schema(call.db());
    require_terminal(call, caller);
    const auto external_id = field_text(call.body(), "externalId");
    // The organisation is part of the search, so a payment id belonging to another shop gets the
    // same 404 as an unknown one.
    auto row = external_id ? call.db().row("SELECT script, after_polls, polls FROM shop_terminal_collections "
                                           "WHERE external_id = ? AND org_id = ?",
                                           {*external_id, caller.org.org_id})
                           : std::nullopt;
    if (!row) throw ApiFailure{404, "NOT_FOUND", "Payment not found"};
    const std::string script = row->text(0);
    // The count includes the present call, so the first poll of a payment is number 1.
    const int64_t polls = row->integer(2) + 1;
    call.db().run("UPDATE shop_terminal_collections SET polls = ? WHERE external_id = ?", {polls, *external_id});
    const std::string reference = "TXN" + external_id->substr(0, 8);
    auto answer = [&](const char* status, Json method, Json ref, Json message) {
        return Reply::data({{"status", status}, {"paymentMethod", method}, {"reference", ref}, {"message", message}});
    };
    // This script stays in the queue for as long as it is polled, and "failed" likewise gives its
    // result from the first poll on.
    if (script == "in_queue") return answer("IN_QUEUE", nullptr, nullptr, nullptr);
    if (script == "failed") return answer("FAILED", nullptr, nullptr, nullptr);
    if (script == "late") {
        // With after_polls at 36, polls 1 to 36 answer IN_QUEUE and poll 37 completes. The lower
        // limit of 1 keeps the first poll waiting even when the stored number is 0.
        if (polls <= std::max<int64_t>(1, row->integer(1))) return answer("IN_QUEUE", nullptr, nullptr, nullptr);
        return answer("COMPLETED", "CARD", reference, nullptr);
    }
    // For "default" and "upi" the first poll is still waiting and the second completes. The two
    // differ only in the payment method they report.
    if (polls <= 1) return answer("IN_QUEUE", nullptr, nullptr, nullptr);
    return answer("COMPLETED", script == "upi" ? "UPI" : "CARD", reference, nullptr);
}

// Sets how the organisation's next card payment will behave. Setting it again before that payment
// replaces the earlier choice, and payments already requested are unaffected.
Reply terminal_next(Call& call) {
    const Json& body = call.body();
    const std::string org = control_org_or_demo(call.db(), body.value("orgId", std::string()));
    ensure_checkout_schema(call.db());
    // The name is compared in small letters, so "UPI" is accepted; a missing one becomes empty and
    // is refused.
    const std::string next = lower(field_text(body, "next").value_or(""));
    if (next != "in_queue" && next != "failed" && next != "upi" && next != "late" && next != "default")
        throw ApiFailure{400, "VALIDATION_ERROR", "next must be default, in_queue, failed, upi or late"};
    // The number is stored with whichever script is chosen, but terminal_status uses it for "late"
    // alone.
    const int64_t after = whole(field_number(body, "afterPolls").value_or(36));
    call.db().run("INSERT INTO shop_terminal_next(org_id, script, after_polls) VALUES(?,?,?) "
                  "ON CONFLICT(org_id) DO UPDATE SET script = excluded.script, after_polls = excluded.after_polls",
                  {org, next, after});
    return Reply::data({{"next", next}}, 201);
}

}  // namespace

// Called at the start of the functions that use these tables, so it has to be harmless to repeat.
// The statements create only what is absent, and the added column is checked for first.
void ensure_checkout_schema(Database& db) {
    db.exec(kCheckoutSchema);
    // A card's first value tells a card partly spent from one untouched; folders made before
    // it was kept get the column, and their cards count as untouched.
    bool has_issued = false;
    // Column 1 of the table_info result is the column's name. The check is needed because SQLite
    // has no way to add a column only if it is missing, and adding it twice is an error.
    for (const auto& column : db.rows("PRAGMA table_info(shop_gift_cards)", {}))
        if (column.text(1) == "issued_paise") has_issued = true;
    if (!has_issued) db.exec("ALTER TABLE shop_gift_cards ADD COLUMN issued_paise INTEGER");
}

// Uses plain inserts with no conflict handling, so running it twice with the same ids would break
// the tables' primary keys. The branch accounts are written before the checkout block is looked
// at, so an organisation without that block still gets them.
void seed_checkout_demo(Database& db, const std::string& org_id, const Json& org_seed) {
    ensure_checkout_schema(db);
    if (member(org_seed, "branches").is_array())
        for (const auto& b : org_seed["branches"])
            if (auto vpa = field_text(b, "defaultUpiVpa"))
                db.run("INSERT INTO shop_branch_upi(branch_id, org_id, vpa, show_qr) VALUES(?,?,?,?)",
                       {id_of(member(b, "id")), org_id, *vpa, member(b, "defaultShowUpiQrOnInvoice") != false});
    const Json& seed = member(org_seed, "checkout");
    if (!seed.is_object()) return;
    // The offers at the end are stored as sync documents, whose tables must exist first.
    ensure_sync_schema(db);
    // A list that is missing or not an array becomes an empty one, so its loop does nothing.
    auto list = [&](const char* key) { return member(seed, key).is_array() ? seed[key] : Json::array(); };
    int position = 0;
    std::set<std::string> with_default;  // each member's first account is the default
    for (const auto& s : list("staffUpi")) {
        // Inserting into the set reports whether the member was new. That is true for the member's
        // first account only, which makes it the default.
        db.run("INSERT INTO shop_staff_upi(id, org_id, staff_id, label, vpa, position, is_default) VALUES(?,?,?,?,?,?,?)",
               {id_of(member(s, "id")), org_id, id_of(member(s, "staffId")), field_text(s, "label").value_or("UPI"),
                field_text(s, "vpa").value_or(""), position, with_default.insert(id_of(member(s, "staffId"))).second});
        ++position;
    }
    for (const auto& c : list("customerBenefits"))
        db.run("INSERT INTO shop_customer_benefits(org_id, customer_id, points, point_value_paise, wallet_paise, membership) "
               "VALUES(?,?,?,?,?,?)",
               {org_id, id_of(member(c, "customerId")), whole(field_number(c, "points").value_or(0)),
                whole(field_number(c, "pointValuePaise").value_or(0)),
                whole(field_number(c, "walletPaise").value_or(0)),
                member(c, "membership").is_object() ? std::optional<std::string>(c["membership"].dump()) : std::nullopt});
    for (const auto& g : list("giftCards")) {
        // Prepares the code exactly as gift_code_hash does, so the hash stored here matches the
        // one a lookup computes. The last four characters also come from the prepared code.
        const std::string code = upper(trim(field_text(g, "code").value_or("")));
        const int64_t balance = whole(field_number(g, "balancePaise").value_or(0));
        // When no first value is given, the balance serves as one, so the card counts as
        // untouched.
        db.run("INSERT INTO shop_gift_cards(id, org_id, customer_id, code_hash, code_last4, balance_paise, issued_paise) "
               "VALUES(?,?,?,?,?,?,?)",
               {id_of(member(g, "id")), org_id, text_of(member(g, "customerId")), secrets::sha256_hex(code),
                code.size() > 4 ? code.substr(code.size() - 4) : code, balance,
                whole(field_number(g, "issuedPaise").value_or(static_cast<double>(balance)))});
    }
    int64_t stamp = 1;
    for (const auto& offer : list("offers")) {
        Json data = offer;
        data["orgId"] = org_id;
        // Each offer gets its own rising stamp, starting at 1, in the order the seed lists them.
        put_sync_doc(db, org_id, "offers", id_of(member(offer, "id")), data, 0, stamp++);
    }
}

// Takes the engagement by value and returns it with the stored points, wallet, membership and gift
// cards laid over it. A customer with neither a benefits row nor a card that has money left gets
// it back unchanged.
Json with_checkout_balances(Database& db, const std::string& org_id, const std::string& customer_id, Json engagement) {
    ensure_checkout_schema(db);
    auto row = db.row("SELECT points, point_value_paise, wallet_paise, membership FROM shop_customer_benefits "
                      "WHERE org_id = ? AND customer_id = ?",
                      {org_id, customer_id});
    // Used-up cards are left out. A card stored without a first value takes its balance as that
    // value, so it shows as untouched.
    auto cards = db.rows("SELECT id, code_last4, balance_paise, COALESCE(issued_paise, balance_paise) FROM shop_gift_cards "
                         "WHERE org_id = ? AND customer_id = ? "
                         "AND balance_paise > 0 ORDER BY id",
                         {org_id, customer_id});
    if (!row && cards.empty()) return engagement;
    if (!engagement.is_object()) engagement = Json::object();
    if (row) {
        const std::string status = field_text(member(engagement, "membership"), "status").value_or("NONE");
        // The stored membership fills in only when the engagement has none, so one the customer
        // already holds is not overwritten.
        if (!row->is_null(3) && status == "NONE") {
            Json membership = stored_object(row->text(3));
            // The key is added as null so that a reader finds it present even when the stored
            // membership has no rules.
            if (!membership.contains("rulesSnapshot")) membership["rulesSnapshot"] = nullptr;
            engagement["membership"] = membership;
        }
        Json& loyalty = engagement["loyalty"];
        if (!loyalty.is_object()) loyalty = Json::object();
        loyalty["balancePoints"] = row->integer(0);
        // This is the value of a single point, not of the whole balance: a point worth 25 paise
        // gives 0.25.
        loyalty["redeemValueRupees"] = rupees(row->integer(1));
        Json& wallet = engagement["wallet"];
        if (!wallet.is_object()) wallet = Json::object();
        wallet["balancePaise"] = std::to_string(row->integer(2));
        wallet["balanceRupees"] = rupees(row->integer(2));
    }
    Json list = Json::array();
    for (const auto& card : cards)
        list.push_back({{"id", card.text(0)},
                        {"codeLast4", card.text(1)},
                        {"balanceRupees", rupees(card.integer(2))},
                        {"status", card.integer(2) < card.integer(3) ? "PARTIALLY_USED" : "ACTIVE"}});
    // Replaces whatever list the engagement had, with an empty one if the customer has a benefits
    // row but no card with money on it.
    engagement["giftCards"] = list;
    return engagement;
}

// Takes a sale's points, wallet money and gift-card share off the stored balances. client_id
// identifies the sale, so it must stay the same whenever that sale is sent again.
void take_sale_benefits(Database& db, const std::string& org_id, const std::string& client_id, const Json& sale) {
    ensure_checkout_schema(db);
    const int64_t points = whole(std::floor(std::max(0.0, field_number(sale, "loyaltyRedeemPoints").value_or(0))));
    const int64_t wallet = to_paise(std::max(0.0, field_number(sale, "walletPaymentRupees").value_or(0)));
    const auto code = field_text(sale, "giftCardCode");
    const auto customer = field_text(sale, "customerId");
    // A sale that uses none of these leaves no row in shop_benefit_takes.
    if (points <= 0 && wallet <= 0 && !code) return;
    // This insert is the guard and must come before the deductions. It changes one row the first
    // time; when the sale comes again the conflict leaves it at 0 and the function stops.
    if (db.run("INSERT INTO shop_benefit_takes(org_id, client_id) VALUES(?,?) ON CONFLICT DO NOTHING", {org_id, client_id}) != 1)
        return;
    // Points and wallet belong to a customer, so without one they are skipped, while the gift card
    // below works without. MAX stops the balances at zero: 100 points less 150 gives 0.
    if (customer && (points > 0 || wallet > 0))
        db.run("UPDATE shop_customer_benefits SET points = MAX(0, points - ?), wallet_paise = MAX(0, wallet_paise - ?) "
               "WHERE org_id = ? AND customer_id = ?",
               {points, wallet, org_id, *customer});
    if (code) {
        if (auto card = gift_card(db, org_id, *code)) {
            // The bill total is after the points' value (an older bill's is read so too).
            const int64_t bill = std::stoll(sale_total_paise(sale));
            // The card pays what the wallet left, up to its balance. On a bill of 80000 with 30000
            // from the wallet, a card holding 60000 gives 50000 and one holding 20000 gives all of
            // it. If the wallet covers the bill, the card gives 0.
            const int64_t take = std::clamp<int64_t>(bill - wallet, 0, card->balance_paise);
            db.run("UPDATE shop_gift_cards SET balance_paise = balance_paise - ? WHERE id = ?", {take, card->id});
        }
    }
}

// No row gives no account. A row with an empty payment id is returned as it is, so the caller has
// to check for that.
std::optional<BranchUpi> branch_upi(Database& db, const std::string& branch_id) {
    ensure_checkout_schema(db);
    auto row = db.row("SELECT vpa, show_qr FROM shop_branch_upi WHERE branch_id = ?", {branch_id});
    if (!row) return std::nullopt;
    return BranchUpi{row->text(0), row->flag(1)};
}

void note_sale_payment_qr(Database& db, const std::string& org_id, Json& sale) {
    // Adds the account only when the bill is to show a QR and has no payment id yet. One already
    // written on the sale is kept, so a later change to the shop's accounts does not alter it.
    if (member(sale, "showUpiQrOnInvoice") != true || field_text(sale, "upiVpa")) return;
    ensure_checkout_schema(db);
    std::optional<std::pair<std::string, std::string>> account;  // UPI ID, payee
    const std::string chosen = field_text(sale, "checkoutStaffUpiId").value_or("");
    // An id with the "branch:" prefix, as staff_upi hands out, is not a staff account and goes
    // straight to the branch search.
    if (!chosen.empty() && !chosen.starts_with("branch:")) {
        if (auto row = db.row("SELECT s.vpa, st.name FROM shop_staff_upi s JOIN staff st ON st.id = s.staff_id "
                              "WHERE s.id = ? AND s.org_id = ?",
                              {chosen, org_id}))
            account = {row->text(0), row->text(1)};
    }
    // Also reached when the chosen staff account is not found, so the sale falls back to its
    // branch's account.
    if (!account) {
        const std::string branch = id_of(member(sale, "branchId"));
        if (auto row = db.row("SELECT u.vpa, b.name FROM shop_branch_upi u JOIN branches b ON b.id = u.branch_id "
                              "WHERE u.branch_id = ? AND b.org_id = ?",
                              {branch, org_id}))
            account = {row->text(0), row->text(1)};
    }
    // With no account to pay into, the sale is left exactly as it came.
    if (!account || account->first.empty()) return;
    sale["upiVpa"] = account->first;
    sale["upiPayeeName"] = account->second;
    // The label is added only when the shop has set one; no default is written into the sale.
    auto settings_row = db.row("SELECT settings FROM organizations WHERE id = ?", {org_id});
    const Json settings = Json::parse(settings_row ? settings_row->text(0) : "{}", nullptr, false);
    if (auto label = field_text(member(settings, "shop"), "defaultUpiQrLabel")) sale["upiQrLabel"] = *label;
}

void add_shop_checkout_routes(Router& router) {
    router.add("POST", "/api/v1/shop/offers/preview", offers_preview);
    router.add("POST", "/api/v1/shop/invoices/quote", quote);
    router.add("GET", "/api/v1/shop/engagement/gift-cards/lookup", gift_card_lookup);
    router.add("GET", "/api/v1/shop/staff-upi", staff_upi);
    router.add("POST", "/api/v1/shop/payment-terminal/request", terminal_request);
    router.add("POST", "/api/v1/shop/payment-terminal/status", terminal_status);
}

// Registered apart from the shop's own routes, so adding those alone gives no way to script the
// card machine.
void add_shop_checkout_test_routes(Router& router) { router.add("POST", "/_test/shop/payment-terminal", terminal_next); }

}  // namespace kx::cloud::shop
