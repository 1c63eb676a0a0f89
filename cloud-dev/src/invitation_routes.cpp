// Joining an organisation (e-mailed invitations and staff join codes) and a work order as a partner.
#include "accounts.hpp"
#include "secrets.hpp"
#include "sessions.hpp"
#include "validation.hpp"

namespace kx::cloud {

namespace {

// An open invitation joined with its organisation. The hash is kept so that accepting can mark the
// same row.
struct Invitation {
    std::string hash;
    std::string org_id;
    std::string org_name;
    std::string business_type;
    std::string email;
    std::string role;
    std::string purpose;
    std::optional<std::string> staff_id;
};

// Tokens are looked up by their SHA-256 hash. Unknown, used and expired ones all give nullopt, so
// callers answer them alike; an invitation expiring exactly now already counts as expired.
std::optional<Invitation> find_invitation(Call& call, const std::string& token) {
    const std::string hash = secrets::sha256_hex(token);
    auto row = call.db().row(
        "SELECT i.org_id, o.name, o.business_type, i.email, i.role, i.purpose, i.staff_id FROM invitations i "
        "JOIN organizations o ON o.id = i.org_id WHERE i.token_hash = ? AND i.accepted_at IS NULL AND i.expires_at > ?",
        {hash, call.now()});
    if (!row) return std::nullopt;
    return Invitation{hash,         row->text(0), row->text(1), row->text(2), row->text(3),
                      row->text(4), row->text(5), row->optional_text(6)};
}

bool is_shop(const std::string& business_type) { return business_type == "SHOPKEEPER" || business_type == "SERVICE"; }

// Empty when the user row is missing, which then fails the comparison with an invitation's
// address.
std::string user_email(Call& call, const std::string& user_id) {
    auto row = call.db().row("SELECT email FROM users WHERE id = ?", {user_id});
    return row ? row->text(0) : "";
}

// Falls back to an empty object when there is no staff record, no row, or text that is not a JSON
// object. Parsing runs without exceptions, so bad text gives a discarded value that fails the
// is_object test.
nlohmann::json staff_access(Call& call, const std::optional<std::string>& staff_id) {
    if (!staff_id) return nlohmann::json::object();
    auto row = call.db().row("SELECT access FROM staff WHERE id = ?", {*staff_id});
    auto parsed = nlohmann::json::parse(row ? row->text(0) : "{}", nullptr, false);
    return parsed.is_object() ? parsed : nlohmann::json::object();
}

// Makes the user a member (linked to the staff record when there is one) and answers the
// joining result the pages read.
Reply join(Call& call, const Principal& who, const std::string& org_id, const std::string& org_name,
           const std::string& role, const std::optional<std::string>& staff_id) {
    // An existing member skips the whole block: the stored role, staff link and branch stay as
    // they are, and only the answer is built. Callers open the transaction that covers the two
    // writes below.
    if (!member_role(call.db(), org_id, who.user_id)) {
        // Counted before the insert, so a user already at the limit is refused.
        if (membership_count(call.db(), who.user_id) >= kMaxOrganizations)
            throw ApiFailure{409, "ORG_LIMIT", "User can belong to at most 3 organizations"};
        std::optional<std::string> branch;
        if (staff_id) {
            // A staff record may be unlinked or already linked to this same user; a link to
            // somebody else is a conflict. Its branch is copied into the new membership.
            auto linked = call.db().row("SELECT user_id, branch_id FROM staff WHERE id = ?", {*staff_id});
            if (linked && !linked->is_null(0) && linked->text(0) != who.user_id)
                throw ApiFailure{409, "CONFLICT", "This login is already linked to another staff profile"};
            if (linked) branch = linked->optional_text(1);
            call.db().run("UPDATE staff SET user_id = ? WHERE id = ?", {who.user_id, *staff_id});
        }
        call.db().run("INSERT INTO members(org_id, user_id, role, staff_id, branch_id, joined_at) VALUES(?,?,?,?,?,?)",
                      {org_id, who.user_id, role, staff_id, branch, call.now()});
    }
    // Owners and members without a staff record land on the dashboard; for others the staff
    // record's access decides.
    const std::string landing = role == "OWNER" || !staff_id ? "/dashboard" : staff_landing_path(staff_access(call, staff_id));
    return Reply::data({{"organization", {{"id", org_id}, {"name", org_name}}},
                        {"member", {{"organizationId", org_id}, {"role", role}}},
                        {"landingPath", landing}});
}

// The invitation is checked before the sign-in, so a bad token answers 404 even to a visitor who
// is not logged in. The address is compared without regard to case.
Reply accept_invitation(Call& call, const std::string& token) {
    auto invitation = find_invitation(call, token);
    if (!invitation) throw ApiFailure{404, "NOT_FOUND", "Invalid or expired invitation"};
    const Principal who = require_principal(call, "Please log in to accept this invitation");
    // A shared link names no address: whoever signs in with it may join, once.
    if (!invitation->email.empty() && lower(user_email(call, who.user_id)) != lower(invitation->email))
        throw ApiFailure{403, "FORBIDDEN", "This invitation was sent to a different email address"};
    // Membership, staff link and the used mark are committed together. A refusal thrown by join
    // comes before the mark is written, so the invitation stays open for another try.
    Transaction tx(call.db());
    Reply reply = join(call, who, invitation->org_id, invitation->org_name, invitation->role, invitation->staff_id);
    // Also reached when the user was a member already, so accepting uses up the invitation in that
    // case too.
    call.db().run("UPDATE invitations SET accepted_at = ? WHERE token_hash = ?", {call.now(), invitation->hash});
    tx.commit();
    return reply;
}

// Shows an invitation without accepting it. No sign-in is demanded: without one, alreadyMember is
// simply false.
Reply read_invitation(Call& call) {
    auto invitation = find_invitation(call, call.params.at(0));
    if (!invitation) throw ApiFailure{404, "NOT_FOUND", "Invalid or expired invitation"};
    bool already = false;
    if (auto who = peek_principal(call)) already = member_role(call.db(), invitation->org_id, who->user_id).has_value();
    return Reply::data({{"organizationName", invitation->org_name},
                        {"organizationId", invitation->org_id},
                        {"email", invitation->email},
                        {"purpose", invitation->purpose},
                        {"isShop", is_shop(invitation->business_type)},
                        {"alreadyMember", already}});
}

Reply post_invitation(Call& call) { return accept_invitation(call, call.params.at(0)); }

// Lets a code be typed in groups or lower case: "ab-cd 12 34" becomes "ABCD1234". Other
// punctuation stays and makes the lookup fail.
std::string normalise_join_code(const std::string& raw) {
    std::string out;
    for (char c : raw)
        if (!std::isspace(static_cast<unsigned char>(c)) && c != '-')
            out += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

struct JoinCode {
    std::string staff_id;
    std::string org_id;
    std::string org_name;
    std::optional<std::string> email;
};

std::optional<JoinCode> find_join_code(Call& call, const std::string& raw) {
    const std::string code = normalise_join_code(raw);
    // Measured after spaces and hyphens are gone, so "abcd-1234" passes. Other lengths, the empty
    // code included, never reach the database.
    if (code.size() != 8) return std::nullopt;
    auto row = call.db().row("SELECT s.id, s.org_id, o.name, s.email FROM staff s JOIN organizations o "
                             "ON o.id = s.org_id WHERE s.join_code = ?",
                             {code});
    if (!row) return std::nullopt;
    return JoinCode{row->text(0), row->text(1), row->text(2), row->optional_text(3)};
}

// Works without a sign-in, so it gives the organisation's name and nothing about the staff record.
Reply preview_join(Call& call) {
    auto found = find_join_code(call, call.query("code"));
    if (!found) throw ApiFailure{404, "NOT_FOUND", "Invalid join code"};
    return Reply::data({{"organizationName", found->org_name}});
}

// Takes a join code or an invitation link, and the code wins when both are given. Missing input is
// refused before the sign-in is asked for. A join code is not used up: redeeming it again as the
// same user finds the membership and just repeats the answer.
Reply redeem_join(Call& call) {
    BodyReader reader(call.body());
    auto code = reader.optional_text("joinCode", {.max = 40});
    auto link = reader.optional_text("inviteLink", {.max = 2000});
    reader.finish();
    if (!code && !link)
        throw ApiFailure{400, "VALIDATION_ERROR", "Enter your join code or paste your invitation link."};
    const Principal who = require_principal(call);
    if (!code) {
        // The token is what follows "/invite/" (8 characters) up to the next "/", "?" or "#", so
        // "/invite/abc/accept?x=1" gives "abc". Text without that marker is taken as a bare token.
        const size_t at = link->find("/invite/");
        std::string token = at == std::string::npos ? *link : link->substr(at + 8);
        token = token.substr(0, token.find_first_of("/?#"));
        return accept_invitation(call, token);
    }
    auto found = find_join_code(call, *code);
    if (!found) throw ApiFailure{404, "NOT_FOUND", "Invalid join code"};
    // The code alone is not enough: the staff record must carry an address and it must be the
    // user's own. A record without one cannot be joined by code.
    if (!found->email || lower(*found->email) != lower(user_email(call, who.user_id)))
        throw ApiFailure{403, "FORBIDDEN", "This invitation was sent to a different email address"};
    Transaction tx(call.db());
    // The role is fixed for join codes; what differs between staff is the access kept in their
    // record.
    Reply reply = join(call, who, found->org_id, found->org_name, "CASHIER", found->staff_id);
    tx.commit();
    return reply;
}

struct ProjectInvitation {
    std::string project_id;
    std::string project_name;
    std::optional<std::string> work_order_number;
    std::string org_name;
    bool needs_approval = true;
};

// Unlike an organisation invitation, this one has no used mark, so several partners can ask with
// the same token until it expires.
std::optional<ProjectInvitation> find_project_invitation(Call& call, const std::string& token) {
    auto row = call.db().row(
        "SELECT p.id, p.name, p.work_order_number, o.name, i.needs_approval FROM project_invitations i "
        "JOIN projects p ON p.id = i.project_id JOIN organizations o ON o.id = p.org_id "
        "WHERE i.token_hash = ? AND i.expires_at > ?",
        {secrets::sha256_hex(token), call.now()});
    if (!row) return std::nullopt;
    return ProjectInvitation{row->text(0), row->text(1), row->optional_text(2), row->text(3), row->flag(4)};
}

Reply read_project_invitation(Call& call) {
    auto invitation = find_project_invitation(call, call.params.at(0));
    if (!invitation) throw ApiFailure{404, "NOT_FOUND", "Invalid or expired invitation"};
    return Reply::data({{"projectName", invitation->project_name},
                        {"workOrderNumber", invitation->work_order_number ? nlohmann::json(*invitation->work_order_number)
                                                                           : nlohmann::json(nullptr)},
                        {"organizationName", invitation->org_name}});
}

// A partner asks to join one work order: the owner approves it first unless the invitation
// admits at once. Asking again answers the request as it stands.
Reply accept_project_invitation(Call& call) {
    auto invitation = find_project_invitation(call, call.params.at(0));
    if (!invitation) throw ApiFailure{404, "NOT_FOUND", "Invalid or expired invitation"};
    const Principal who = require_principal(call, "Please log in to request access to this work order");
    // Looking for an earlier request and inserting a new one share a transaction, so the answered
    // status belongs to the row that is kept.
    Transaction tx(call.db());
    std::string status = invitation->needs_approval ? "PENDING" : "ACTIVE";
    if (auto existing = call.db().row("SELECT status FROM project_partners WHERE project_id = ? AND user_id = ?",
                                      {invitation->project_id, who.user_id})) {
        // The earlier status wins over the invitation's: a partner who is PENDING stays so even
        // when a later invitation needs no approval.
        status = existing->text(0);
    } else {
        call.db().run("INSERT INTO project_partners(project_id, user_id, status, requested_at) VALUES(?,?,?,?)",
                      {invitation->project_id, who.user_id, status, call.now()});
    }
    tx.commit();
    return Reply::data({{"status", status}, {"project", {{"id", invitation->project_id}}}});
}

}  // namespace

// The one captured path segment is the token that handlers read as params.at(0). The two join
// routes capture nothing and take their input from the query or the body.
void add_invitation_routes(Router& router) {
    router.add("GET", "/api/v1/invite/([^/]+)/accept", read_invitation);
    router.add("POST", "/api/v1/invite/([^/]+)/accept", post_invitation);
    router.add("GET", "/api/v1/join/preview", preview_join);
    router.add("POST", "/api/v1/join/redeem", redeem_join);
    router.add("GET", "/api/v1/project-invite/([^/]+)/accept", read_project_invitation);
    router.add("POST", "/api/v1/project-invite/([^/]+)/accept", accept_project_invitation);
}

}  // namespace kx::cloud
