// Registration, e-mail verification and password reset.
#include "accounts.hpp"
#include "mailbox.hpp"
#include "rate_limit.hpp"
#include "secrets.hpp"
#include "sessions.hpp"
#include "validation.hpp"

#include "kx_shell_constants.hpp"

namespace kx::cloud {

namespace {

// Both lifetimes are seconds added to call.now(), so a link issued at second 1000 expires at 1000
// + 172800 = 173800. The mail texts spell out "48 hours" and "one hour" as fixed words, so a
// change here needs the matching change there.
constexpr int64_t kVerifyLifetimeSec = 48 * 3600;
constexpr int64_t kResetLifetimeSec = 3600;
constexpr int64_t kMailLimit = 3;
constexpr int64_t kMailWindowSec = 900;

// The key holds the address and not the kind of mail, so verification and reset mails to one
// address draw on the same allowance of three per 900 seconds.
RateLimit mail_limit(const std::string& email) { return {"mail:" + email, kMailLimit, kMailWindowSec}; }

// Only the SHA-256 of the token is stored. The plain token exists in the returned value and the
// mailed link, so a link cannot be rebuilt from the table later; a new one has to be issued.
std::string issue_link_token(Call& call, const std::string& kind, const std::string& user_id, int64_t lifetime) {
    const std::string token = secrets::random_token();
    call.db().run("INSERT INTO link_tokens(token_hash, kind, user_id, expires_at) VALUES(?,?,?,?)",
                  {secrets::sha256_hex(token), kind, user_id, call.now() + lifetime});
    return token;
}

// Uses up a link token; answers its user.
std::string redeem_link_token(Call& call, const std::string& kind, const std::string& token,
                              const std::string& refusal) {
    // The stored value is a hash, so the incoming token must be hashed the same way before the
    // lookup.
    const std::string hash = secrets::sha256_hex(token);
    // The kind keeps a verify link from resetting a password, and the used_at test makes a link
    // work once. The expiry test is strict: a link whose expires_at equals the current second is
    // already refused. Each of these cases gives the caller's one refusal text.
    auto row = call.db().row("SELECT user_id FROM link_tokens WHERE token_hash = ? AND kind = ? AND used_at IS NULL "
                             "AND expires_at > ?",
                             {hash, kind, call.now()});
    if (!row) throw ApiFailure{400, "INVALID_TOKEN", refusal};
    // The row is marked rather than deleted. When the caller holds a transaction, as
    // reset_password does, the mark is undone along with everything else if a later step throws.
    call.db().run("UPDATE link_tokens SET used_at = ? WHERE token_hash = ?", {call.now(), hash});
    return row->text(0);
}

// Both callers open a transaction first, so the recorded attempt and the token are committed
// together with their own changes. An exception in here leaves none of them behind.
void send_verification(Call& call, const std::string& user_id, const std::string& email, const std::string& next) {
    const RateLimit limit = mail_limit(email);
    // The check runs before the attempt is recorded, so the current request does not count against
    // itself.
    check_rate_limit(call, limit, "Too many emails sent to this address. Try again later.");
    record_attempt(call, limit);
    const std::string token = issue_link_token(call, "verify", user_id, kVerifyLifetimeSec);
    // Token and next are encoded separately because next is a path of its own; a "&" or "?" inside
    // it would otherwise cut the parameter short.
    std::string link = call.service.config().own_origin + "/verify-email?token=" + url_encode(token);
    if (!next.empty()) link += "&next=" + url_encode(next);
    send_mail(call, email, "verify", std::string("Verify your email for ") + shell_constants::kProductName,
              "Open this link to verify your email address:\n" + link + "\n\nThe link works for 48 hours.", link);
}

Reply register_account(Call& call) {
    BodyReader reader(call.body());
    const std::string name = reader.text("name", {.min = 2, .max = 100,
                                                  .too_short = "Name must be at least 2 characters",
                                                  .too_long = "Name must be at most 100 characters"});
    const std::string email = reader.email();
    const std::string password = reader.new_password();
    auto phone = reader.optional_text("phone", {.max = 20});
    auto invite = reader.optional_text("inviteToken", {.max = 200});
    // Keeps the digits only, then strips one prefix by length: "+91 98765 43210" gives 12 digits
    // and loses "91", "098765 43210" gives 11 and loses the "0". Testing for exactly 12 digits
    // keeps a ten-digit number that itself begins with 91 whole.
    if (phone) {
        std::string digits;
        for (char c : *phone)
            if (std::isdigit(static_cast<unsigned char>(c))) digits += c;
        if (digits.size() == 12 && digits.rfind("91", 0) == 0) digits = digits.substr(2);
        if (digits.size() == 11 && digits[0] == '0') digits = digits.substr(1);
        // The length test comes first, so digits[0] is read only when there are ten digits; an
        // entry without digits takes the first branch.
        if (digits.size() != 10) reader.issue("phone", "custom", "Enter a 10-digit mobile number");
        else if (digits[0] < '6') reader.issue("phone", "custom", "Indian mobile numbers start with 6, 7, 8, or 9");
        phone = digits;
    }
    // Problems of all fields, the phone included, are gathered in the reader before this call, so
    // the form can show them together. Nothing has touched the database yet.
    reader.finish();

    if (call.db().row("SELECT 1 FROM users WHERE email = ?", {email}))
        throw ApiFailure{409, "EMAIL_EXISTS", "An account with this email already exists"};
    // Hashing is done before the transaction opens, so the transaction does not stay open for that
    // work.
    auto hash = secrets::hash_password(password);
    if (!hash) throw ApiFailure{500, "INTERNAL_ERROR", "An unexpected error occurred"};

    const std::string id = secrets::random_uuid();
    // The user row and the verification mail stand or fall together: if send_verification throws,
    // for example at the mail limit, commit is not reached and the address is not left taken by an
    // account that got no link.
    Transaction tx(call.db());
    call.db().run("INSERT INTO users(id, email, name, phone, password_hash, email_verified, created_at) "
                  "VALUES(?,?,?,?,?,0,?)",
                  {id, email, name, phone, *hash, call.now()});
    // An invitation travels as the link's next path, so it is still known after the address is
    // verified. An empty string adds no next parameter.
    send_verification(call, id, email, invite ? "/invite/" + *invite : "");
    tx.commit();
    return Reply::data({{"message", "Check your email to verify your account before logging in."},
                        {"userId", id},
                        {"email", email}},
                       201);
}

Reply verify_email(Call& call) {
    BodyReader reader(call.body());
    const std::string token = reader.text("token", {.min = 1, .max = 200});
    reader.finish();
    const std::string user = redeem_link_token(call, "verify", token, "Invalid or expired link");
    call.db().run("UPDATE users SET email_verified = 1 WHERE id = ?", {user});
    auto email = call.db().row("SELECT email FROM users WHERE id = ?", {user});
    return Reply::data({{"message", "Email verified"}, {"email", email ? email->text(0) : ""}});
}

Reply resend_verification(Call& call) {
    BodyReader reader(call.body());
    const std::string email = reader.email();
    reader.finish();
    auto user = call.db().row("SELECT id, email_verified FROM users WHERE email = ?", {email});
    // The refusal comes before any mail work, so a verified address uses up none of its mail
    // allowance.
    if (user && user->flag(1)) throw ApiFailure{409, "ALREADY_VERIFIED", "Email is already verified"};
    if (user) {
        Transaction tx(call.db());
        send_verification(call, user->text(0), email, "");
        tx.commit();
    }
    // An address without an account gets the same answer, so the form reveals no accounts.
    return Reply::data({{"message", "Verification email sent"}});
}

Reply forgot_password(Call& call) {
    BodyReader reader(call.body());
    const std::string email = reader.email();
    reader.finish();
    // An unknown address skips the whole block and gets the same message as a known one.
    if (auto user = call.db().row("SELECT id FROM users WHERE email = ?", {email})) {
        const RateLimit limit = mail_limit(email);
        check_rate_limit(call, limit, "Too many emails sent to this address. Try again later.");
        Transaction tx(call.db());
        record_attempt(call, limit);
        const std::string token = issue_link_token(call, "reset", user->text(0), kResetLifetimeSec);
        const std::string link = call.service.config().own_origin + "/reset-password?token=" + url_encode(token);
        // The mail is handed over before the commit, so if send_mail throws, neither the token nor
        // the attempt is kept.
        send_mail(call, email, "reset", std::string("Reset your ") + shell_constants::kProductName + " password",
                  "Open this link to choose a new password:\n" + link +
                      "\n\nThe link works for one hour. If you did not ask for it, ignore this email.",
                  link);
        tx.commit();
    }
    return Reply::data({{"message", "If the email exists, a reset link has been sent."}});
}

Reply reset_password(Call& call) {
    BodyReader reader(call.body());
    const std::string token = reader.text("token", {.min = 1, .max = 200});
    const std::string password = reader.new_password();
    reader.finish();
    // Hashing comes before the link is redeemed, so a failure here leaves the link unused and the
    // user can try again with it.
    auto hash = secrets::hash_password(password);
    if (!hash) throw ApiFailure{500, "INTERNAL_ERROR", "An unexpected error occurred"};
    // Redeeming the link, changing the password and ending the sessions form one unit. If one of
    // them throws, the link stays usable and the old password and sessions stay as they were.
    Transaction tx(call.db());
    const std::string user = redeem_link_token(call, "reset", token, "Invalid or expired link");
    // The link proved the address; every earlier session ends with the old password.
    call.db().run("UPDATE users SET password_hash = ?, email_verified = 1 WHERE id = ?", {*hash, user});
    end_all_sessions(call, user);
    tx.commit();
    return Reply::data({{"message", "Password updated"}});
}

}  // namespace

// None of these handlers asks for a signed-in caller, since they serve people who cannot sign in
// yet. The mailed token stands in for a session in verify_email and reset_password.
void add_account_routes(Router& router) {
    router.add("POST", "/api/v1/auth/register", register_account);
    router.add("POST", "/api/v1/auth/verify-email", verify_email);
    router.add("POST", "/api/v1/auth/resend-verification", resend_verification);
    router.add("POST", "/api/v1/auth/forgot-password", forgot_password);
    router.add("POST", "/api/v1/auth/reset-password", reset_password);
}

}  // namespace kx::cloud
