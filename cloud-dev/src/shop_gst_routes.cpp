// The GST registers of a month, read from the tax documents posted to the ledger: outward
// supplies (GSTR-1: B2B and B2C bills, credit notes deducted) and inward supplies (GSTR-2: B2B and
// unregistered purchases), with the Rule 88A set-off of input credit against output tax. Every
// figure is a sum of ledger lines, exact to the paisa.
#include <algorithm>
#include <map>

#include "books_ledger.hpp"

namespace kx::cloud::shop {

// The heads come in by value, so each step works on what the step before left. Integrated credit
// is spent first, on all three heads, before central or state credit is touched, and those two
// never pay each other's tax. With liability IGST 100, CGST 50, SGST 50 and credit IGST 120, CGST
// 40, SGST 0, IGST credit clears IGST and 20 of CGST, CGST credit pays the other 30, and the
// result is 50 of SGST liability with 10 of CGST credit over.
GstSettlement settle_gst(GstHeads liability, GstHeads credit) {
    const auto use = [](int64_t& from, int64_t& to) {
        const int64_t take = std::min(from, to);
        // A zero or negative amount on either side leaves the pair as it is. Without this, a
        // liability of -30 against a credit of 50 would give a take of -30 and raise the credit to
        // 80.
        if (take <= 0) return;
        from -= take;
        to -= take;
    };
    use(credit.igst, liability.igst);
    use(credit.igst, liability.cgst);
    use(credit.igst, liability.sgst);
    use(credit.cgst, liability.cgst);
    use(credit.cgst, liability.igst);
    use(credit.sgst, liability.sgst);
    use(credit.sgst, liability.igst);
    return {liability, credit};
}

namespace {

// Money goes out as decimal text, so a client that holds JSON numbers as doubles cannot round a
// large amount.
Json paise(int64_t v) { return std::to_string(v); }

struct TaxRow {
    std::string id, label;
    bool deduct = false;
    int64_t count = 0, taxable = 0, cgst = 0, sgst = 0, igst = 0, value = 0;
    // The sign applies to the money but not to the count: a deducted credit note lowers the
    // total's amounts and still counts as one more document.
    void add(const TaxRow& o, int sign) {
        count += o.count;
        taxable += sign * o.taxable;
        cgst += sign * o.cgst;
        sgst += sign * o.sgst;
        igst += sign * o.igst;
        value += sign * o.value;
    }
    Json json() const {
        return {{"id", id}, {"label", label}, {"indent", id == "total" ? 0 : 1}, {"count", count},
                {"taxablePaise", paise(taxable)}, {"sgstPaise", paise(sgst)}, {"cgstPaise", paise(cgst)},
                {"igstPaise", paise(igst)}, {"cessPaise", paise(0)}, {"totalTaxPaise", paise(cgst + sgst + igst)},
                {"invoiceValuePaise", paise(value)}, {"deductFromTotal", deduct}};
    }
};

// Credit notes are kept as positive amounts and subtracted only in outward(): B2B 1000, B2C 500
// and notes 200 give a taxable total of 1300. Turning the stored sign around would add them back.
struct Registers {
    TaxRow b2b{"b2b", "B2B invoices"}, b2c{"b2c", "B2C invoices"}, notes{"credit-notes", "Credit notes", true};
    TaxRow in_b2b{"b2b", "B2B inward supplies"}, in_unreg{"unregistered", "Unregistered inward"};
    int64_t documents = 0;
    TaxRow outward() const {
        TaxRow t{"total", "Total"};
        t.add(b2b, 1);
        t.add(b2c, 1);
        t.add(notes, -1);
        return t;
    }
    TaxRow inward() const {
        TaxRow t{"total", "Total"};
        t.add(in_b2b, 1);
        t.add(in_unreg, 1);
        return t;
    }
};

bool registered(const std::optional<std::string>& gstin) { return gstin && !gstin->empty(); }

// The month's tax documents as the ledger holds them: each journal's taxable value and tax by
// head, sorted into its register row by the buyer's or supplier's registration.
Registers registers_of(Database& db, const std::string& org, const std::string& period) {
    // The query takes the start of the month and leaves out its end, so an entry stamped exactly
    // at the end bound is not in this month.
    const auto [from, to] = books_month_bounds(period);
    struct Doc {
        std::string type, source;
        std::map<std::string, int64_t> net;  // code → credit − debit
    };
    std::map<int64_t, Doc> journals;
    // The query gives one row for each journal and account code. Credit minus debit makes a net
    // credit positive and a net debit negative, which is why the purchase and return branches
    // below turn the sign round.
    for (const auto& row : db.rows("SELECT j.id, j.source_type, j.source_id, l.code, SUM(l.credit_paise - l.debit_paise) FROM "
                                   "books_journals j JOIN books_lines l ON l.journal_id = j.id WHERE j.org_id = ? AND "
                                   "j.entry_ms >= ? AND j.entry_ms < ? AND j.source_type IN ('SALE', 'RETURN', 'PURCHASE') "
                                   "GROUP BY j.id, l.code",
                                   {org, from, to})) {
        Doc& d = journals[row.integer(0)];
        d.type = row.text(1);
        d.source = row.text(2);
        d.net[row.text(3)] += row.integer(4);
    }
    Registers r;
    for (const auto& [id, d] : journals) {
        // A code the journal has no line for reads as 0, so a sale within the state simply shows
        // no IGST.
        const auto get = [&](const char* code) { return d.net.count(code) ? d.net.at(code) : 0; };
        TaxRow one;
        one.count = 1;
        if (d.type == "PURCHASE") {
            auto doc_json = doc(db, org, "purchases", d.source);
            // A purchase debited with 1000 nets to -1000 in the map, and the minus makes it 1000
            // in the register. The input tax heads follow the same rule.
            one.taxable = -get("PURCHASE");
            one.cgst = -get("GST_IN_CGST");
            one.sgst = -get("GST_IN_SGST");
            one.igst = -get("GST_IN_IGST");
            one.value = one.taxable + one.cgst + one.sgst + one.igst;
            std::optional<std::string> gstin;
            // The supplier details held in the purchase itself come first, under either field
            // name, and the supplier's own record is read only when they give nothing. A purchase
            // document that cannot be found leaves the number unset and the row goes to
            // unregistered.
            if (doc_json) {
                gstin = field_text(member(*doc_json, "supplier"), "gstNumber");
                if (!gstin) gstin = field_text(member(*doc_json, "supplier"), "gstin");
                if (!gstin)
                    if (auto s = doc(db, org, "suppliers", id_of(member(*doc_json, "supplierId")))) gstin = field_text(*s, "gstNumber");
            }
            (registered(gstin) ? r.in_b2b : r.in_unreg).add(one, 1);
        } else {
            const int sign = d.type == "RETURN" ? -1 : 1;
            one.taxable = sign * get("SALES");
            one.cgst = sign * get("GST_OUT_CGST");
            one.sgst = sign * get("GST_OUT_SGST");
            one.igst = sign * get("GST_OUT_IGST");
            // Round-off enters the invoice value but not the taxable value, so the value can
            // differ from taxable plus tax by that amount.
            one.value = one.taxable + one.cgst + one.sgst + one.igst + sign * get("ROUND_OFF");
            if (d.type == "RETURN") {
                if (one.cgst + one.sgst + one.igst == 0) continue;  // an exchange with no tax returned
                r.notes.add(one, 1);
            } else {
                auto sale = doc(db, org, "sales", d.source);
                // A sale whose document is missing, or which names no kind, counts as a tax
                // invoice; one of any other kind stays out of the register.
                const std::string kind = sale ? field_text(*sale, "invoiceKind").value_or("TAX") : "TAX";
                if (kind != "TAX") continue;
                (registered(sale ? field_text(*sale, "customerGstin") : std::nullopt) ? r.b2b : r.b2c).add(one, 1);
            }
        }
        // The branches that continue never get here, so the document count covers just the
        // journals that went into a row.
        ++r.documents;
    }
    return r;
}

// The bounds returned here are dropped: the call matters only for a key it refuses, and
// registers_of works them out again.
std::string period_of(Call& call) {
    const std::string key = param(call, "periodKey").value_or("");
    books_month_bounds(key);
    return key;
}

Json heads(const GstHeads& h) { return {{"IGST", paise(h.igst)}, {"CGST", paise(h.cgst)}, {"SGST", paise(h.sgst)}}; }

// Credit notes are already deducted, so a head turns negative when a month's notes outweigh its
// sales.
GstHeads output_of(const Registers& r) {
    const TaxRow t = r.outward();
    return {t.igst, t.cgst, t.sgst};
}

// Only purchases from registered suppliers give credit. Unregistered ones appear in the inward
// register and its total but are left out here.
GstHeads credit_of(const Registers& r) { return {r.in_b2b.igst, r.in_b2b.cgst, r.in_b2b.sgst}; }

// The eligible credit shown is the full amount before set-off; settle_gst works on copies, so this
// one is still whole afterwards.
Json settlement_json(const Registers& r, const std::string& period) {
    const GstHeads credit = credit_of(r);
    const GstSettlement s = settle_gst(output_of(r), credit);
    return {{"periodKey", period},
            {"summary", {{"eligibleItc", paise(credit.igst + credit.cgst + credit.sgst)}, {"liability", heads(output_of(r))}}},
            {"cashRequiredPaise", heads(s.cash)},
            {"creditCarriedForwardPaise", heads(s.credit_left)}};
}

Reply gst_registers(Call& call) {
    const ShopCaller caller = books_caller(call, Need::BooksView);
    const std::string period = period_of(call);
    return Reply::data(gst_register_json(call.db(), caller.org.org_id, period, param(call, "register").value_or("full")));
}

Reply gst_settlement(Call& call) {
    const ShopCaller caller = books_caller(call, Need::BooksView);
    const std::string period = period_of(call);
    return Reply::data(gst_register_json(call.db(), caller.org.org_id, period, "settlement"));
}

}  // namespace

// The registers are built afresh from the ledger on each call, and every view is cut from that one
// reading, so its rows, total and document count agree.
Json gst_register_json(Database& db, const std::string& org, const std::string& period, const std::string& which) {
    const Registers r = registers_of(db, org, period);
    const Json meta = {{"dataSource", "tax_register"}, {"taxDocumentCount", r.documents}};
    if (which == "gstr1-summary")
        return {{"returnType", "GSTR1"}, {"periodKey", period},
                {"rows", Json::array({r.b2b.json(), r.b2c.json(), r.notes.json(), r.outward().json()})}, {"meta", meta}};
    if (which == "gstr2-summary")
        return {{"returnType", "GSTR2"}, {"periodKey", period},
                {"rows", Json::array({r.in_b2b.json(), r.in_unreg.json(), r.inward().json()})}, {"meta", meta}};
    if (which == "settlement") return settlement_json(r, period);
    if (which != "full") throw ApiFailure{400, "VALIDATION_ERROR", "Unknown register"};
    const GstHeads out = output_of(r), credit = credit_of(r);
    // Net payable below is what remains of the three liability heads after this set-off, not
    // output tax less credit: SGST credit left over does not reduce CGST still owed.
    const GstSettlement s = settle_gst(out, credit);
    return {{"periodKey", period},
            {"summary",
             {{"documentCount", r.documents}, {"outwardTaxablePaise", paise(r.outward().taxable)},
              {"inwardTaxablePaise", paise(r.inward().taxable)}, {"liability", heads(out)},
              {"itcAvailable", heads(credit)}, {"netPayable", paise(s.cash.igst + s.cash.cgst + s.cash.sgst)},
              {"dataSource", "tax_register"}}}};
}

void add_shop_gst_routes(Router& router) {
    router.add("GET", "/api/v1/gst/registers", gst_registers);
    router.add("GET", "/api/v1/gst/settlement", gst_settlement);
}

}  // namespace kx::cloud::shop
