/*
 * Records a message as a database row, then writes a text copy named after the row's id and kind;
 * the link goes into the row only.
 */
#include "mailbox.hpp"

#include <iostream>
#include <sys/stat.h>

#include "files.hpp"

namespace kx::cloud {

void send_mail(Call& call, const std::string& to, const std::string& kind, const std::string& subject,
               const std::string& text, const std::string& link) {
    call.db().run("INSERT INTO mail(to_addr, kind, subject, body, link, created_at) VALUES(?,?,?,?,?,?)",
                  {to, kind, subject, text, link, call.now()});
    // Must directly follow the insert on the same connection, as another insert would change the
    // id.
    const int64_t id = sqlite3_last_insert_rowid(call.db().handle());

    const auto dir = call.service.config().data_dir / "mail";
    // The error is not examined here: a missing directory shows up when the write below fails.
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    ::chmod(dir.c_str(), 0700);
    const std::string message = "To: " + to + "\nSubject: " + subject + "\n\n" + text + "\n";
    // The message stays in the database when the inbox file cannot be written.
    if (auto written = write_file_atomically(dir / (std::to_string(id) + "-" + kind + ".txt"), message, 0600); !written)
        std::cerr << "cloud-dev: " << written.error() << "\n";
}

}  // namespace kx::cloud
