#include <archive.h>
#include <archive_entry.h>
#include <locale.h>

#include "core/text.h"
#include "game/archive_io.h"

namespace game {

namespace {

// The archive library converts entry names between UTF-8 and the calling
// thread's locale; the programs never set one, and in the "C" locale every
// name flagged as UTF-8 (what most ZIP writers store for non-ASCII names)
// fails to convert and comes back empty. Reading under a UTF-8 locale for
// this thread alone makes names independent of the process locale.
class Utf8ThreadLocale {
public:
    Utf8ThreadLocale() {
        static const locale_t utf8 = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
        if (utf8) previous_ = uselocale(utf8);
    }
    ~Utf8ThreadLocale() {
        if (previous_) uselocale(previous_);
    }
    Utf8ThreadLocale(const Utf8ThreadLocale&) = delete;
    Utf8ThreadLocale& operator=(const Utf8ThreadLocale&) = delete;

private:
    locale_t previous_ = static_cast<locale_t>(0);
};

std::string archiveErrorText(struct archive* a, const std::string& fallback) {
    const char* s = archive_error_string(a);
    return s && *s ? std::string(s) : fallback;
}

class LibarchiveReader : public ArchiveReader {
public:
    explicit LibarchiveReader(struct archive* a) : a_(a) {}
    ~LibarchiveReader() override { archive_read_free(a_); }

    core::Result<std::optional<ArchiveEntry>> next() override {
        Utf8ThreadLocale utf8;
        struct archive_entry* e = nullptr;
        int rc = archive_read_next_header(a_, &e);
        if (rc == ARCHIVE_EOF) return std::optional<ArchiveEntry>();
        if (rc < ARCHIVE_WARN) return core::Error(archiveErrorText(a_, "archive: damaged header"));
        ArchiveEntry entry;
        const char* name = archive_entry_pathname_utf8(e);
        if (!name) name = archive_entry_pathname(e);
        entry.name = name ? name : "";
        auto type = archive_entry_filetype(e);
        entry.kind = type == AE_IFDIR   ? ArchiveEntry::Kind::Folder
                     : type == AE_IFREG ? ArchiveEntry::Kind::File
                                        : ArchiveEntry::Kind::Other;
        // Zip writers on Windows mark folders by a trailing "/" only.
        if (!entry.name.empty() && entry.name.back() == '/') entry.kind = ArchiveEntry::Kind::Folder;
        entry.encrypted = archive_entry_is_encrypted(e) != 0;
        return std::optional<ArchiveEntry>(std::move(entry));
    }

    core::Result<size_t> read(char* buffer, size_t size) override {
        la_ssize_t n = archive_read_data(a_, buffer, size);
        if (n < 0) return core::Error(archiveErrorText(a_, "archive: read failed"));
        return static_cast<size_t>(n);
    }

private:
    struct archive* a_;
};

}  // namespace

core::Result<std::unique_ptr<ArchiveReader>> ArchiveReader::open(const std::filesystem::path& path,
                                                                 ArchiveFormat format) {
    Utf8ThreadLocale utf8;
    struct archive* a = archive_read_new();
    if (!a) return core::Error("archive: out of memory");
    if (format == ArchiveFormat::Zip) {
        archive_read_support_format_zip(a);
    } else {
        archive_read_support_format_rar(a);
        archive_read_support_format_rar5(a);
    }
    if (archive_read_open_filename(a, path.c_str(), 1 << 16) != ARCHIVE_OK) {
        core::Error err(path.string() + ": " + archiveErrorText(a, "cannot open archive"));
        archive_read_free(a);
        return err;
    }
    return std::unique_ptr<ArchiveReader>(new LibarchiveReader(a));
}

core::Status writeZip(const std::filesystem::path& path, const std::vector<ZipItem>& items) {
    Utf8ThreadLocale utf8;
    struct archive* a = archive_write_new();
    archive_write_set_format_zip(a);
    archive_write_zip_set_compression_deflate(a);
    if (archive_write_open_filename(a, path.c_str()) != ARCHIVE_OK) {
        core::Error err(path.string() + ": " + archiveErrorText(a, "cannot create archive"));
        archive_write_free(a);
        return err;
    }
    std::optional<core::Error> err;
    for (const auto& item : items) {
        // libarchive's ZIP writer dereferences the name it failed to convert.
        if (!core::isValidUtf8(item.name)) {
            err = core::Error("cannot write archive entry: the name is not UTF-8");
            break;
        }
        struct archive_entry* e = archive_entry_new();
        archive_entry_set_pathname_utf8(e, item.name.c_str());
        archive_entry_set_filetype(e, item.folder ? AE_IFDIR : AE_IFREG);
        archive_entry_set_perm(e, item.folder ? 0755 : 0644);
        archive_entry_set_size(e, item.folder ? 0 : static_cast<la_int64_t>(item.content.size()));
        if (archive_write_header(a, e) != ARCHIVE_OK ||
            (!item.folder && !item.content.empty() &&
             archive_write_data(a, item.content.data(), item.content.size()) < 0)) {
            err = core::Error(archiveErrorText(a, "cannot write archive entry"));
        }
        archive_entry_free(e);
        if (err) break;
    }
    if (archive_write_close(a) != ARCHIVE_OK && !err) err = core::Error(archiveErrorText(a, "cannot close archive"));
    archive_write_free(a);
    return err;
}

}  // namespace game
