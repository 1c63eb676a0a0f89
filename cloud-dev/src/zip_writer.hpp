/*
 * Gathers named texts and returns them as the bytes of one ZIP archive, with nothing written to
 * disk. The constructor opens an empty archive over a growable memory source, `add` queues one
 * entry per call, and `finish` closes the archive, which is when libzip packs the queued texts,
 * and then reads the source back. `finish` is the last call on a writer, because it leaves no open
 * archive behind.
 */
#pragma once

#include <zip.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace kx::cloud {

// A ZIP built in memory. libzip keeps the added texts by reference until the archive is closed,
// so they live in `texts_` until then.
class ZipWriter {
public:
    ZipWriter() {
        zip_error_t error;
        zip_error_init(&error);
        source_ = zip_source_buffer_create(nullptr, 0, 0, &error);
        if (!source_) throw std::runtime_error("zip buffer");
        archive_ = zip_open_from_source(source_, ZIP_TRUNCATE, &error);
        if (!archive_) {
            zip_source_free(source_);
            throw std::runtime_error("zip open");
        }
        // Closing or discarding the archive releases one reference to the source; this second one
        // belongs to the writer and is released in the destructor.
        zip_source_keep(source_);  // read back after the archive is closed
    }
    ~ZipWriter() {
        if (archive_) zip_discard(archive_);
        if (source_) zip_source_free(source_);
    }
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    void add(const std::string& name, std::string text) {
        // The string sits behind its own pointer because a growing vector would move short strings
        // and their characters with them.
        texts_.push_back(std::make_unique<std::string>(std::move(text)));
        const std::string& kept = *texts_.back();
        zip_source_t* file = zip_source_buffer(archive_, kept.data(), kept.size(), 0);
        if (!file) throw std::runtime_error("zip file source");
        if (zip_file_add(archive_, name.c_str(), file, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE) < 0) {
            zip_source_free(file);
            throw std::runtime_error("zip add");
        }
    }

    std::string finish() {
        if (zip_close(archive_) < 0) throw std::runtime_error("zip close");
        // A successful close has freed the archive, so the destructor must not discard it again.
        archive_ = nullptr;
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_source_stat(source_, &stat) < 0 || zip_source_open(source_) < 0) throw std::runtime_error("zip read");
        std::string bytes(static_cast<size_t>(stat.size), '\0');
        const zip_int64_t read = zip_source_read(source_, bytes.data(), stat.size);
        zip_source_close(source_);
        if (read < 0 || static_cast<zip_uint64_t>(read) != stat.size) throw std::runtime_error("zip read");
        return bytes;
    }

private:
    zip_source_t* source_ = nullptr;
    zip_t* archive_ = nullptr;
    std::vector<std::unique_ptr<std::string>> texts_;
};

}  // namespace kx::cloud
