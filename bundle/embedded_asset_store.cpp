// Serves the local origin from the asset table compiled into the executable.
#include <cstdio>
#include <optional>
#include <span>

#include <brotli/decode.h>

#include "app_config.hpp"
#include "asset_store.hpp"

namespace kx::bundle {

namespace {

// Returns 0 to 15, or -1 for a character that is no hex digit, which percent_decode() takes as a
// sign to leave the "%" alone.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A "%" that does not start two hex digits stays as it is.
std::string percent_decode(std::string_view in) {
    std::string out;
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        // Both digits must lie inside the text, so a "%" among the last two characters is copied
        // as it is.
        if (in[i] == '%' && i + 2 < in.size()) {
            const int hi = hex_value(in[i + 1]);
            const int lo = hex_value(in[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out.push_back(static_cast<char>(hi * 16 + lo));
                // Skips the two digits; the loop's own step passes the "%". Decoded output is not
                // scanned again, so "%2541" gives "%41".
                i += 2;
                continue;
            }
        }
        out.push_back(in[i]);
    }
    return out;
}

// The path part of a request: the address cut at "?" or "#", without scheme and host.
std::string_view request_path(std::string_view uri) {
    uri = uri.substr(0, uri.find_first_of("?#"));
    if (const std::size_t scheme_end = uri.find("://");
        scheme_end != std::string_view::npos && uri.find('/') > scheme_end) {
        const std::size_t path_start = uri.find('/', scheme_end + 3);
        return path_start == std::string_view::npos ? std::string_view() : uri.substr(path_start);
    }
    return uri;
}

// Where the sources of the "script-src" directive end (before any blank and the ";").
std::optional<std::size_t> script_src_end(std::string_view policy) {
    std::size_t start = 0;
    while (start < policy.size()) {
        // The last directive may lack its ";", in which case it runs to the end of the policy.
        std::size_t end = policy.find(';', start);
        if (end == std::string_view::npos) end = policy.size();
        const std::string_view directive = policy.substr(start, end - start);
        const std::size_t name_at = directive.find_first_not_of(" \t");
        if (name_at != std::string_view::npos) {
            const std::string_view rest = directive.substr(name_at);
            // Compares the whole directive name, so "script-src-elem" does not count. For
            // "script-src 'self' ; img-src *" the result is 17, just after the closing quote, and
            // a source inserted there stays inside the directive.
            if (rest.substr(0, rest.find_first_of(" \t")) == "script-src")
                return start + directive.find_last_not_of(" \t") + 1;
        }
        start = end + 1;
    }
    return std::nullopt;
}

// Answers requests from a packed table. The constructor prepares the parts of the policy header
// that pages share; answer() then looks up an entry, decompresses it and adds the page's own
// hashes.
class EmbeddedAssetStore final : public AssetStore {
public:
    EmbeddedAssetStore(const AssetTable& table, const std::string& policy) : m_table(table) {
        // Only the page's own hashes differ between pages; the rest of the header is made once.
        if (const auto end = script_src_end(policy)) {
            m_policy_head = policy.substr(0, *end);
            for (std::string_view h : m_table.global_script_hashes) (m_policy_head += ' ') += h;
            m_policy_tail = policy.substr(*end);
        } else {
            m_policy_head = policy;
        }
        m_allow_origin = app_config().local_origin();
    }

    AssetAnswer answer(std::string_view uri) const override {
        const AssetEntry* entry = nullptr;
        // The pointer leads into the table, not into the temporary key strings, so it stays valid
        // after the loop ends.
        for (const std::string& key : asset_candidate_keys(uri))
            if ((entry = find_asset(m_table, key)) != nullptr) break;
        if (entry == nullptr) return AssetAnswer{"/index.html", "text/html", {}, {}};  // a table without its root page

        AssetAnswer a;
        // The stored key may differ from the requested path: "/login" can be answered by
        // "/login/index.html".
        a.key = std::string(entry->key);
        a.content_type = std::string(entry->content_type);
        a.body = decompress(*entry);
        if (entry->key.ends_with(".html")) a.headers.emplace_back("Content-Security-Policy", page_policy(*entry));
        a.headers.emplace_back("Access-Control-Allow-Origin", m_allow_origin);
        return a;
    }

private:
    std::string page_policy(const AssetEntry& page) const {
        std::string text = m_policy_head;
        // One source takes a blank, "'sha256-", 44 base64 characters and a quote, 54 bytes
        // together, so 56 apiece leaves room to append without growing the string again.
        text.reserve(text.size() + m_policy_tail.size() + page.page_script_hashes.size() * 56);
        for (std::string_view h : page.page_script_hashes) (text += ' ') += h;
        text += m_policy_tail;
        return text;
    }

    static std::string decompress(const AssetEntry& entry) {
        std::string body(entry.size, '\0');
        // Goes in as the room in the buffer and comes back as the number of bytes written, so a
        // stream that ends early is caught by comparing it with entry.size.
        std::size_t size = body.size();
        const auto result =
            BrotliDecoderDecompress(entry.stream.size(), reinterpret_cast<const uint8_t*>(entry.stream.data()), &size,
                                    reinterpret_cast<uint8_t*>(body.data()));
        if (result != BROTLI_DECODER_RESULT_SUCCESS || size != entry.size) {
            // The packer decodes every stream once when it writes the table, so this is a build defect.
            std::fprintf(stderr, "asset %.*s does not decompress\n", static_cast<int>(entry.key.size()),
                         entry.key.data());
            // Drops partly decoded bytes; the request is still answered, with its type and headers
            // but an empty body.
            body.clear();
        }
        return body;
    }

    // Held by reference, so the table and the data its views point to must outlive the store.
    const AssetTable& m_table;
    std::string m_policy_head;  // up to the end of the "script-src" sources, global hashes added
    std::string m_policy_tail;
    std::string m_allow_origin;
};

}  // namespace

// "/login/" gives "/login", "/login.html", "/login/index.html" and "/index.html". An empty path or
// "/" becomes "index.html", so its first key is already the root page.
std::vector<std::string> asset_candidate_keys(std::string_view uri) {
    std::string_view path = request_path(uri);
    if (path.ends_with('/')) path.remove_suffix(1);
    // Decoding comes after the cut at "?" and "#" and after the trailing slash is dropped, so an
    // encoded "%3F" or "%2F" remains part of the name.
    std::string decoded = percent_decode(path);
    if (decoded.empty()) decoded = "index.html";
    else if (decoded.front() == '/') decoded.erase(0, 1);
    return {"/" + decoded, "/" + decoded + ".html", "/" + decoded + "/index.html", "/index.html"};
}

// Builds the whole text in one go, global hashes before page hashes, the order the store also
// uses. A policy without a "script-src" directive comes back unchanged.
std::string policy_with_script_hashes(std::string_view policy, std::span<const std::string_view> global_hashes,
                                      std::span<const std::string_view> page_hashes) {
    const auto end = script_src_end(policy);
    if (!end) return std::string(policy);
    std::string out(policy.substr(0, *end));
    for (std::string_view h : global_hashes) (out += ' ') += h;
    for (std::string_view h : page_hashes) (out += ' ') += h;
    out += policy.substr(*end);
    return out;
}

// Keeps a reference to the table but its own pieces of the policy, so only the table has to
// outlive the result.
std::shared_ptr<const AssetStore> make_asset_store(const AssetTable& table, std::string content_security_policy) {
    return std::make_shared<EmbeddedAssetStore>(table, content_security_policy);
}

std::shared_ptr<const AssetStore> make_asset_store() {
    return make_asset_store(embedded_asset_table(), app_config().content_security_policy);
}

}  // namespace kx::bundle
