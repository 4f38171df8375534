/*
 * Builds the archive with libarchive in "<output>.tmp", closes it, then renames it over the
 * output. A failure before the rename therefore leaves an earlier output as it was. Errors quote
 * the message libarchive keeps in the archive handle, so it is read while the handle is still
 * alive.
 */
#include <archive.h>
#include <archive_entry.h>

#include <chrono>
#include <memory>
#include <system_error>

#include "server/media/zip_writer.h"

namespace media {

core::Status writeZip(const std::filesystem::path& output, const std::vector<ZipEntry>& entries) {
    std::filesystem::path tmp = output;
    tmp += ".tmp";
    // The deleter frees the handle on the early returns too.
    std::unique_ptr<archive, int (*)(archive*)> a(archive_write_new(), archive_write_free);
    if (archive_write_set_format_zip(a.get()) != ARCHIVE_OK ||
        archive_write_open_filename(a.get(), tmp.string().c_str()) != ARCHIVE_OK)
        return core::Error("zip " + tmp.string() + ": " + archive_error_string(a.get()));
    // One time is taken for the whole archive, so its entries share it.
    auto now = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
    for (const auto& e : entries) {
        std::unique_ptr<archive_entry, void (*)(archive_entry*)> entry(archive_entry_new(), archive_entry_free);
        archive_entry_set_pathname(entry.get(), e.name.c_str());
        archive_entry_set_filetype(entry.get(), AE_IFREG);
        archive_entry_set_perm(entry.get(), static_cast<mode_t>(e.mode));
        archive_entry_set_size(entry.get(), static_cast<la_int64_t>(e.bytes.size()));
        archive_entry_set_mtime(entry.get(), static_cast<time_t>(now.count()), 0);
        // Anything but ARCHIVE_OK stops the write, warnings included. The entry must be filled in
        // by now, as the header is made from it.
        if (archive_write_header(a.get(), entry.get()) != ARCHIVE_OK ||
            archive_write_data(a.get(), e.bytes.data(), e.bytes.size()) < 0)
            return core::Error("zip " + e.name + ": " + archive_error_string(a.get()));
    }
    // Closing writes the ZIP's central directory and can fail. It is done explicitly because the
    // deleter would drop the error, and the rename must not follow a broken close.
    if (archive_write_close(a.get()) != ARCHIVE_OK)
        return core::Error("zip " + tmp.string() + ": " + archive_error_string(a.get()));
    std::error_code ec;
    std::filesystem::rename(tmp, output, ec);
    if (ec) return core::Error("rename " + output.string() + ": " + ec.message());
    return std::nullopt;
}

}  // namespace media
