/*
 * Runs the shop commands against real files in a throwaway home and checks both what they answer
 * and what they leave on disk. A save writes the protected snapshot first to the row in
 * shop.sqlite and then, through shop.tmp, to the legacy copy shop.db; a load reads the row and
 * turns to the legacy copy when nothing is stored. Many tests make one good save, damage or block
 * one piece, and run a command again. A TempHome must exist before the first command, because the
 * folders come from the environment.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>

#include "commands/commands.hpp"
#include "core/base64.hpp"
#include "store/paths.hpp"
#include "store/protected_blob.hpp"
#include "store/shop_store.hpp"
#include "temp_home.hpp"

namespace {

namespace cmd = kx::commands;
using kx::Json;
using kx::store::testing::TempHome;
using kx::store::testing::expect_ok;
using kx::store::testing::read_file;
using kx::store::testing::write_file;

const std::string kSnapshot = R"({"version":1,"orgId":"o1","exportedAt":"2024-04-01T10:00:00Z","meta":{},"outbox":[],"kv":{}})";

std::string b64(std::string_view s) { return kx::encode_base64(s); }

// The engine keeps a table's statement without its "IF NOT EXISTS".
std::string as_kept(std::string sql) {
    // The clause must be in the statement: find() would otherwise give npos and erase() would
    // throw. "CREATE TABLE IF NOT EXISTS t" becomes "CREATE TABLE t".
    const std::string clause = "IF NOT EXISTS ";
    return sql.erase(sql.find(clause), clause.size());
}

// Runs SQL on a separate connection, as another program would.
std::vector<std::string> query(const std::filesystem::path& db_path, const std::string& sql) {
    // Cells are appended row after row into one flat list, so a single row of three columns gives
    // three strings. A statement that fails adds nothing, which a comparison with expected values
    // then shows.
    sqlite3* db = nullptr;
    EXPECT_EQ(sqlite3_open(db_path.c_str(), &db), SQLITE_OK);
    std::vector<std::string> rows;
    sqlite3_exec(
        db, sql.c_str(),
        [](void* out, int n, char** values, char**) {
            for (int i = 0; i < n; ++i) static_cast<std::vector<std::string>*>(out)->push_back(values[i] ? values[i] : "NULL");
            return 0;
        },
        &rows, nullptr);
    sqlite3_close(db);
    return rows;
}

TEST(OrgId, RefusedBeforeAnythingIsCreated) {
    TempHome home;
    // The names the shell keeps beside the organisation folders are refused too: a folder of
    // that name would break the token file for good.
    const std::vector<std::string> refused = {"", ".", "..", "a/b", "a\\b", "c:", "/abs", std::string("a\0b", 3),
                                              "native-session.dat", "native-session.tmp", "kalvendrix.lock"};
    // The explicit length 3 keeps the NUL inside "a\0b"; taken as a plain literal it would test
    // just "a".
    for (const std::string& bad : refused) {
        SCOPED_TRACE(bad);
        for (const auto& r : {cmd::save_shop_db(bad, b64(kSnapshot)), cmd::load_shop_db(bad), cmd::persist_shop_db(bad)}) {
            ASSERT_FALSE(r.ok());
            EXPECT_EQ(r.error(), kx::store::kInvalidOrgId);
        }
        EXPECT_FALSE(std::filesystem::exists(home.data_folder()));
    }
    for (const std::string good : {"o1", "...", ".hidden", "org with blanks", "\xE0\xA4\x85"}) {
        EXPECT_TRUE(kx::store::check_org_id(good).ok()) << good;
    }
}

TEST(ShopStore, SaveThenLoadGivesBackTheExactBytes) {
    TempHome home;
    const std::string binary("\x00\x01\xfe\xff{}", 6);
    for (const std::string& snapshot : {kSnapshot, binary, std::string("{\"a\":1}")}) {
        const std::string padded = b64(snapshot);
        std::string unpadded = padded;
        unpadded.erase(std::remove(unpadded.begin(), unpadded.end(), '='), unpadded.end());
        // {"a":1} is 7 bytes, so its base64 ends in two padding signs and the unpadded form really
        // differs; the 6 binary bytes need none. The third form puts a newline inside a group of
        // four characters. A load answers the padded form whichever was sent.
        for (const std::string& sent : {padded, unpadded, " " + padded.substr(0, 3) + "\n" + padded.substr(3)}) {
            SCOPED_TRACE(sent);
            Json saved = expect_ok(cmd::save_shop_db("o1", sent));
            EXPECT_EQ(saved, Json({{"path", (home.org_folder("o1") / "shop.db").string()}}));
            EXPECT_EQ(expect_ok(cmd::load_shop_db("o1")), Json(padded));
        }
    }
    // Both copies are protected; neither holds the snapshot in the clear.
    const std::string legacy = read_file(home.org_folder("o1") / "shop.db");
    EXPECT_TRUE(legacy.starts_with(kx::store::kBlobHeader));
    EXPECT_EQ(legacy.find("\"a\""), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(home.org_folder("o1") / "shop.tmp"));
}

TEST(ShopStore, FirstLoadAnswersNullAndLeavesAnEmptyFolder) {
    TempHome home;
    EXPECT_EQ(expect_ok(cmd::load_shop_db("new-org")), Json(nullptr));
    EXPECT_TRUE(std::filesystem::is_directory(home.org_folder("new-org")));
    EXPECT_TRUE(std::filesystem::is_empty(home.org_folder("new-org")));
}

TEST(ShopStore, PersistCreatesOnlyTheFolder) {
    TempHome home;
    EXPECT_EQ(expect_ok(cmd::persist_shop_db("o2")), Json({{"path", (home.org_folder("o2") / "shop.db").string()}}));
    EXPECT_TRUE(std::filesystem::is_empty(home.org_folder("o2")));
}

TEST(ShopStore, SchemaAndJournalAsWritten) {
    TempHome home;
    expect_ok(cmd::save_shop_db("o1", b64(kSnapshot)));
    const auto db = home.org_folder("o1") / "shop.sqlite";
    EXPECT_EQ(query(db, "PRAGMA journal_mode"), std::vector<std::string>{"wal"});
    EXPECT_EQ(query(db, "SELECT sql FROM sqlite_master WHERE name = 'org_snapshot'"),
              std::vector<std::string>{as_kept(kx::store::kCreateSnapshotTableSql)});
    EXPECT_EQ(query(db, "SELECT sql FROM sqlite_master WHERE name = 'offline_sale_queue'"),
              std::vector<std::string>{as_kept(kx::store::kCreateSaleQueueTableSql)});
    EXPECT_EQ(query(db, "SELECT count(*) FROM offline_sale_queue"), std::vector<std::string>{"0"});
    expect_ok(cmd::save_shop_db("o1", b64("{\"second\":true}")));
    // A second save must replace the row under id 1; had it added one, six strings would come back
    // instead of three. The pattern accepts "2024-04-01 10:00:00" but not the form with a T and a
    // Z, and GLOB gives 1 for a match.
    EXPECT_EQ(query(db, "SELECT id, typeof(data), updated_at GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9] "
                        "[0-9][0-9]:[0-9][0-9]:[0-9][0-9]' FROM org_snapshot"),
              (std::vector<std::string>{"1", "blob", "1"}));
}

TEST(ShopStore, ReadingFallsBackToTheLegacyCopyOnlyWhenNothingIsStored) {
    // One way to damage a good save and what a load must then say. An empty error means the answer
    // is compared, otherwise the error text is. The arrange member is a plain function pointer, so
    // its lambdas cannot capture and get the folder as an argument.
    struct Case {
        const char* name;
        void (*arrange)(const std::filesystem::path& org);
        Json answer;  // or
        std::string error;
    };
    // The rule behind the table: a missing file, row or set of tables, or data that is or opens to
    // nothing, counts as nothing stored and leads to the legacy copy. Data that is there but
    // cannot be used is an error, even though the legacy copy is still good.
    const Case cases[] = {
        {"store file deleted", [](const auto& org) { std::filesystem::remove(org / "shop.sqlite"); }, Json(b64(kSnapshot)), ""},
        {"store row deleted", [](const auto& org) { query(org / "shop.sqlite", "DELETE FROM org_snapshot"); },
         Json(b64(kSnapshot)), ""},
        {"store row holds an empty blob",
         [](const auto& org) { query(org / "shop.sqlite", "UPDATE org_snapshot SET data = x''"); }, Json(b64(kSnapshot)), ""},
        {"both gone", [](const auto& org) {
             std::filesystem::remove(org / "shop.sqlite");
             std::filesystem::remove(org / "shop.db");
         }, Json(nullptr), ""},
        {"legacy plain JSON", [](const auto& org) {
             std::filesystem::remove(org / "shop.sqlite");
             write_file(org / "shop.db", "{\"legacy\":1}");
         }, Json(b64("{\"legacy\":1}")), ""},
        {"legacy file empty", [](const auto& org) {
             std::filesystem::remove(org / "shop.sqlite");
             write_file(org / "shop.db", "");
         }, Json(nullptr), ""},
        {"legacy file foreign", [](const auto& org) {
             std::filesystem::remove(org / "shop.sqlite");
             write_file(org / "shop.db", "PK\x03\x04");
         }, Json(), kx::store::kNotASnapshot},
        {"legacy file altered, no wrapper", [](const auto& org) {
             std::filesystem::remove(org / "shop.sqlite");
             std::string blob = read_file(org / "shop.db");
             // Flipping the lowest bit of the last byte leaves header and length as they were, so
             // the failure comes from decryption itself. From the legacy copy that text is passed
             // on bare; from the store it gets a prefix and a closing bracket.
             blob.back() = static_cast<char>(blob.back() ^ 1);
             write_file(org / "shop.db", blob);
         }, Json(), kx::store::kDecryptFailed},
        {"stored blob altered: reported, no fallback", [](const auto& org) {
             // The || operator gives TEXT. Without the cast the load would stop at the column
             // type, as in the case with text data, and never try to decrypt.
             query(org / "shop.sqlite", "UPDATE org_snapshot SET data = CAST('TSENC1' || char(10) || 'xyz' AS BLOB)");
         }, Json(), std::string(kx::store::kModifiedOrCorruptedPrefix) + kx::store::kDecryptFailed + ")"},
        {"stored blob foreign", [](const auto& org) {
             query(org / "shop.sqlite", "UPDATE org_snapshot SET data = x'00'");
         }, Json(), std::string(kx::store::kModifiedOrCorruptedPrefix) + kx::store::kNotASnapshot + ")"},
        {"stored blob protected empty plaintext", [](const auto& org) {
             // The blob has bytes, so it takes decryption to learn that it holds nothing; it is
             // then treated like the empty blob above.
             const std::string blob = *kx::store::protect_snapshot("");
             sqlite3* db = nullptr;
             sqlite3_open((org / "shop.sqlite").c_str(), &db);
             sqlite3_stmt* st = nullptr;
             sqlite3_prepare_v2(db, "UPDATE org_snapshot SET data = ?1", -1, &st, nullptr);
             sqlite3_bind_blob(st, 1, blob.data(), static_cast<int>(blob.size()), SQLITE_TRANSIENT);
             sqlite3_step(st);
             sqlite3_finalize(st);
             sqlite3_close(db);
         }, Json(b64(kSnapshot)), ""},
        {"store cut off before its tables: empty file", [](const auto& org) {
             std::filesystem::remove(org / "shop.sqlite-wal");
             std::filesystem::remove(org / "shop.sqlite-shm");
             write_file(org / "shop.sqlite", "");
         }, Json(b64(kSnapshot)), ""},
        {"store cut off before its tables: journal set", [](const auto& org) {
             std::filesystem::remove(org / "shop.sqlite-wal");
             std::filesystem::remove(org / "shop.sqlite-shm");
             std::filesystem::remove(org / "shop.sqlite");
             query(org / "shop.sqlite", kx::store::kJournalSettingsSql);
         }, Json(b64(kSnapshot)), ""},
        {"store without the table", [](const auto& org) {
             // offline_sale_queue is still there, so this is no half-created store and the missing
             // table is reported instead of falling back.
             query(org / "shop.sqlite", "DROP TABLE org_snapshot");
         }, Json(), "no such table: org_snapshot"},
        {"data stored as text", [](const auto& org) {
             query(org / "shop.sqlite", "UPDATE org_snapshot SET data = 'text'");
         }, Json(), "Invalid column type TEXT for column data"},
        {"store file is not a database", [](const auto& org) {
             // SQLite takes a file of zero bytes as an empty database, but 4096 bytes without its
             // header are refused, so this differs from the empty file above.
             write_file(org / "shop.sqlite", std::string(4096, 'n'));
             std::filesystem::remove(org / "shop.sqlite-wal");
             std::filesystem::remove(org / "shop.sqlite-shm");
         }, Json(), "file is not a database"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempHome home;
        expect_ok(cmd::save_shop_db("o1", b64(kSnapshot)));
        c.arrange(home.org_folder("o1"));
        auto r = cmd::load_shop_db("o1");
        if (c.error.empty()) {
            ASSERT_TRUE(r.ok()) << r.error();
            EXPECT_EQ(*r, c.answer);
        } else {
            ASSERT_FALSE(r.ok());
            EXPECT_EQ(r.error(), c.error);
        }
    }
}

TEST(ShopStore, BadBase64ChangesNothing) {
    TempHome home;
    expect_ok(cmd::save_shop_db("o1", b64(kSnapshot)));
    const std::string legacy = read_file(home.org_folder("o1") / "shop.db");
    // An asterisk is outside the alphabet, and a vertical tab is refused even though spaces and
    // newlines are skipped.
    for (const char* bad : {"e30*", "e3\v0="}) {
        auto r = cmd::save_shop_db("o1", bad);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error(), "Invalid base64");
    }
    EXPECT_EQ(read_file(home.org_folder("o1") / "shop.db"), legacy);
    EXPECT_EQ(expect_ok(cmd::load_shop_db("o1")), Json(b64(kSnapshot)));
}

TEST(ShopStore, LockedDatabaseWaitsThenKeepsThePreviousRow) {
    TempHome home;
    expect_ok(cmd::save_shop_db("o1", b64(kSnapshot)));
    const std::string legacy = read_file(home.org_folder("o1") / "shop.db");
    sqlite3* holder = nullptr;
    ASSERT_EQ(sqlite3_open((home.org_folder("o1") / "shop.sqlite").c_str(), &holder), SQLITE_OK);
    // BEGIN IMMEDIATE takes the write lock at once, without any change being made, so the save
    // below has to wait for it.
    ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    const auto started = std::chrono::steady_clock::now();
    auto r = cmd::save_shop_db("o1", b64("{\"newer\":1}"));
    const auto waited = std::chrono::steady_clock::now() - started;
    // The lock is released before the assertions, since a failing ASSERT returns from the test and
    // would leave the connection open.
    sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(holder);

    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "database is locked");
    // The lower bound shows that the save waited for the lock instead of failing at once, the
    // upper one that it gives up.
    EXPECT_GE(waited, std::chrono::milliseconds(4900));
    EXPECT_LT(waited, std::chrono::milliseconds(15000));
    EXPECT_EQ(read_file(home.org_folder("o1") / "shop.db"), legacy) << "the legacy copy is not written either";
    EXPECT_FALSE(std::filesystem::exists(home.org_folder("o1") / "shop.tmp")) << "nor left half-way beside it";
    EXPECT_EQ(expect_ok(cmd::load_shop_db("o1")), Json(b64(kSnapshot)));
}

TEST(ShopStore, LegacyWriteFailureAnswersItsTextAfterTheStoreIsUpdated) {
    TempHome home;
    expect_ok(cmd::save_shop_db("o1", b64(kSnapshot)));
    // A directory under the temporary file's name makes opening it for writing fail, whatever
    // rights the user running the test has.
    std::filesystem::create_directories(home.org_folder("o1") / "shop.tmp");
    auto r = cmd::save_shop_db("o1", b64("{\"newer\":1}"));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error(), "Is a directory");
    // The row is written before the legacy copy, so an error here does not mean that the new
    // snapshot was lost: a load answers it.
    EXPECT_EQ(expect_ok(cmd::load_shop_db("o1")), Json(b64("{\"newer\":1}")));
}

TEST(ShopStore, FolderCreationFailureAnswersTheSystemText) {
    TempHome home;
    // With a regular file in the way no folder can be made under it; the token commands meet the
    // same failure because they use the same data folder.
    write_file(home.data_folder(), "a file where the data folder belongs");
    for (const auto& r : {cmd::save_shop_db("o1", b64(kSnapshot)), cmd::load_shop_db("o1"), cmd::persist_shop_db("o1"),
                          cmd::save_native_tokens("{}"), cmd::load_native_tokens(), cmd::clear_native_tokens()}) {
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error(), "Not a directory");
    }
}

TEST(ListShopOrgs, ListsFoldersHoldingAStore) {
    TempHome home;
    EXPECT_EQ(expect_ok(cmd::list_shop_orgs()), Json::array());
    EXPECT_FALSE(std::filesystem::exists(home.data_folder())) << "listing creates no folder";

    expect_ok(cmd::save_shop_db("full", b64(kSnapshot)));
    write_file(home.org_folder("legacy-only") / "shop.db", "{}");
    write_file(home.org_folder("sqlite-only") / "shop.sqlite", "");
    std::filesystem::create_directories(home.org_folder("empty"));
    write_file(home.org_folder("other-files") / "notes.txt", "x");
    write_file(home.data_folder() / "shop.db", "{}");
    write_file(home.data_folder() / "native-session.dat", "{}");
    // These bytes are not valid UTF-8 and cannot stand in a JSON string, so the folder is left out
    // and the others are still listed.
    write_file(home.org_folder("\xff\xfe") / "shop.db", "{}");

    Json names = expect_ok(cmd::list_shop_orgs());
    std::vector<std::string> got = names.get<std::vector<std::string>>();
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, (std::vector<std::string>{"full", "legacy-only", "sqlite-only"}));
}

TEST(DataFolder, FollowsTheDataHomeRules) {
    TempHome home;
    EXPECT_EQ(expect_ok(cmd::local_data_dir()), Json(home.data_folder().string()));
    EXPECT_FALSE(std::filesystem::exists(home.data_folder()));
    ::setenv("XDG_DATA_HOME", "relative", 1);
    EXPECT_EQ(expect_ok(cmd::local_data_dir()), Json((home.root() / "home" / ".local" / "share" / "Tessaron").string()));
    ::unsetenv("XDG_DATA_HOME");
    ::unsetenv("HOME");
    // With both variables gone there is no place to fall back to, so these commands fail alike.
    // "e30=" is good base64 for {}, which rules out a decoding error as the cause.
    for (const auto& r : {cmd::local_data_dir(), cmd::list_shop_orgs(), cmd::save_shop_db("o1", "e30="),
                          cmd::load_shop_db("o1"), cmd::persist_shop_db("o1"), cmd::save_native_tokens("{}"),
                          cmd::load_native_tokens(), cmd::clear_native_tokens()}) {
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error(), kx::store::kAppDataError);
    }
    // The identifier check still comes first.
    EXPECT_EQ(cmd::load_shop_db("..").error(), kx::store::kInvalidOrgId);
}

}  // namespace
