// "/uploads/..." answered over real requests: whole files, byte ranges as web
// servers answer them, and the launcher's range fetch against the portal.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>

#include "core/byte_ranges.h"
#include "core/http_client.h"
#include "core/testing/temp_dir.h"
#include "server/testing/portal_fixture.h"

namespace portal::test {
namespace {

// Each test starts from the same 1000-byte file, so valid offsets run from 0 to 999 and the
// expected ranges can be worked out by hand. The file is written straight to disk, not through
// UploadStore, which lets the tests choose its path.
class UploadServingTest : public PortalFixture {
protected:
    void SetUp() override {
        PortalFixture::SetUp();
        // The fixed seed gives the same letters on each run, because the standard pins down
        // mt19937's output; a failure can be repeated byte for byte.
        std::mt19937 rng(11);
        file.resize(1000);
        // Varied letters make a slice from a wrong offset very unlikely to equal the expected one,
        // as it would with one repeated byte.
        for (char& c : file) c = static_cast<char>('a' + rng() % 26);
        testing_support::writeFile(dataDir / "uploads" / "update" / "data" / "big.pak", file);
    }
    httplib::Result fetch(const httplib::Headers& headers, const std::string& path = "/uploads/update/data/big.pak") {
        return client().Get(path.c_str(), headers);
    }
    std::string file;
};

TEST_F(UploadServingTest, RangeAnswersAsWebServersGiveThem) {
    struct Row {
        // nullptr sends no Range header at all.
        const char* range;
        int status;
        // Empty means the header must be absent, since get_header_value gives "" for a missing
        // one.
        std::string contentRange;
        std::string body;  // for 200 and single-range 206
    };
    // A suffix of 100 starts at 1000 - 100 = 900, and an end of 5000 is cut to 999. Offset 1000 is
    // one past the last byte, so nothing can be sent: 416. A reversed or unreadable range also
    // expects 416, while an unknown unit is ignored. Two copies of the full range would add up to
    // 2000 bytes, and the plain file is expected instead.
    const std::vector<Row> rows = {
        {nullptr, 200, "", file},
        {"bytes=0-99", 206, "bytes 0-99/1000", file.substr(0, 100)},
        {"bytes=900-", 206, "bytes 900-999/1000", file.substr(900)},
        {"bytes=-100", 206, "bytes 900-999/1000", file.substr(900)},
        {"bytes=990-5000", 206, "bytes 990-999/1000", file.substr(990)},
        {"bytes=1000-", 416, "bytes */1000", ""},
        {"bytes=5-2", 416, "bytes */1000", ""},
        {"bytes=abc", 416, "bytes */1000", ""},
        {"items=0-9", 200, "", file},
        {"bytes=0-999,0-999", 200, "", file},
    };
    for (const Row& row : rows) {
        // The rows share the same assertion lines, so the trace tells which Range failed.
        SCOPED_TRACE(row.range ? row.range : "no Range");
        httplib::Headers h;
        if (row.range) h.emplace("Range", row.range);
        auto r = fetch(h);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, row.status);
        EXPECT_EQ(r->get_header_value("Content-Range"), row.contentRange);
        // For 416 just the status and Content-Range are fixed; its body is left open.
        if (row.status != 416) {
            EXPECT_EQ(r->body, row.body);
            EXPECT_EQ(r->get_header_value("Content-Length"), std::to_string(row.body.size()));
            EXPECT_EQ(r->get_header_value("Accept-Ranges"), "bytes");
            EXPECT_EQ(r->get_header_value("Content-Type"), "application/octet-stream");
            EXPECT_EQ(r->get_header_value("X-Content-Type-Options"), "nosniff");
        }
    }
}

// The parts must come in the order asked for, 500-509 before 0-4, not sorted by offset.
TEST_F(UploadServingTest, SeveralRangesComeAsMultipartByteranges) {
    auto r = fetch({{"Range", "bytes=500-509,0-4"}});
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 206);
    std::string type = r->get_header_value("Content-Type");
    ASSERT_EQ(type.rfind("multipart/byteranges; boundary=", 0), 0u) << type;
    // The server picks the boundary, so it is read from the header. The first '=' is the one after
    // "boundary", and whatever follows it belongs to the boundary.
    std::string b = type.substr(type.find('=') + 1);
    // A line break comes before the first delimiter too, and the closing delimiter ends in "--".
    // The whole body is compared, so a change to a part's header order or line breaks fails here.
    EXPECT_EQ(r->body, "\r\n--" + b + "\r\nContent-Type: application/octet-stream\r\nContent-Range: bytes 500-509/1000\r\n\r\n" +
                           file.substr(500, 10) + "\r\n--" + b +
                           "\r\nContent-Type: application/octet-stream\r\nContent-Range: bytes 0-4/1000\r\n\r\n" +
                           file.substr(0, 5) + "\r\n--" + b + "--\r\n");
    // The length covers delimiters and part headers as well as the 10 + 5 file bytes.
    EXPECT_EQ(r->get_header_value("Content-Length"), std::to_string(r->body.size()));
}

TEST_F(UploadServingTest, IfRangeGivesTheWholeFileWhenTheVersionDiffers) {
    // Both validators depend on the file just written, so a plain request fetches them first.
    auto plain = fetch({});
    ASSERT_TRUE(plain);
    std::string etag = plain->get_header_value("ETag"), modified = plain->get_header_value("Last-Modified");
    ASSERT_FALSE(etag.empty());
    ASSERT_NE(modified.find(" GMT"), std::string::npos) << modified;
    struct Row {
        std::string ifRange;
        int status;
    };
    // The first two rows send back what the server gave and keep the range. "W/" before the right
    // tag still gives 200, because strong comparison never matches a weak tag, and so does a
    // well-formed date that is not the file's own.
    for (const Row& row : std::vector<Row>{{etag, 206}, {modified, 206}, {"\"other\"", 200}, {"W/" + etag, 200},
                                           {"Tue, 01 Jan 2030 00:00:00 GMT", 200}}) {
        auto r = fetch({{"Range", "bytes=0-9"}, {"If-Range", row.ifRange}});
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, row.status) << row.ifRange;
    }
}

TEST_F(UploadServingTest, HeadAnswersTheHeadersOnly) {
    auto r = client().Head("/uploads/update/data/big.pak", {{"Range", "bytes=10-19"}});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 206);
    EXPECT_EQ(r->get_header_value("Content-Range"), "bytes 10-19/1000");
    // The length is that of the range a GET would send, 19 - 10 + 1 = 10, although no body
    // follows.
    EXPECT_EQ(r->get_header_value("Content-Length"), "10");
    EXPECT_TRUE(r->body.empty());
}

TEST_F(UploadServingTest, EmptyFilesFoldersAndPathsOutsideAreHandled) {
    testing_support::writeFile(dataDir / "uploads" / "update" / "empty.txt", "");
    auto empty = fetch({}, "/uploads/update/empty.txt");
    ASSERT_TRUE(empty);
    EXPECT_EQ(empty->status, 200);
    EXPECT_EQ(empty->body, "");
    // In an empty file even offset 0 lies past the end, so the open range cannot be met and the
    // reported size is 0.
    auto emptyRange = fetch({{"Range", "bytes=0-"}}, "/uploads/update/empty.txt");
    ASSERT_TRUE(emptyRange);
    EXPECT_EQ(emptyRange->status, 416);
    EXPECT_EQ(emptyRange->get_header_value("Content-Range"), "bytes */0");
    // The two portal.db paths try to climb from uploads to the data folder, once plainly and once
    // with the dots percent-encoded, which covers decoding before the path check.
    for (const char* path : {"/uploads/update/data", "/uploads/update/missing.pak", "/uploads/../portal.db",
                             "/uploads/%2e%2e/portal.db", "/uploads/"}) {
        auto r = fetch({}, path);
        ASSERT_TRUE(r) << path;
        EXPECT_EQ(r->status, 404) << path;
        // An SQLite database begins with the text "SQLite format 3", so this catches database
        // bytes sent under any status.
        EXPECT_EQ(r->body.find("SQLite"), std::string::npos) << path;
    }
}

TEST_F(UploadServingTest, LauncherRangeFetchReadsThePortalsAnswers) {
    std::mt19937 rng(5);
    std::string big(3 << 20, '\0');
    for (char& c : big) c = static_cast<char>(rng());
    testing_support::writeFile(dataDir / "uploads" / "update" / "data" / "large.pak", big);
    std::vector<core::ByteRange> ranges;
    // Ranges of 5000 bytes start at 7, 40007, 80007 and so on up to 3120007: 79 ranges with 35000
    // unwanted bytes between neighbours. The odd start keeps them off round block boundaries.
    for (int64_t off = 7; off + 5000 < static_cast<int64_t>(big.size()); off += 40000) ranges.push_back({off, 5000});
    std::string image(big.size(), '\0');
    int64_t delivered = 0;
    core::RangeFetchOptions options;
    options.fileSize = static_cast<int64_t>(big.size());
    auto http = core::makeHttpClient();
    auto st = core::fetchRanges(
        *http, "http://127.0.0.1:" + std::to_string(port) + "/uploads/update/data/large.pak", ranges,
        [&](int64_t offset, std::string_view bytes) -> core::Status {
            // The offset counts from the start of the file, not of the range. Replacing as many
            // bytes as are inserted keeps the image at its full size, so later offsets stay right.
            image.replace(static_cast<size_t>(offset), bytes.size(), bytes);
            delivered += static_cast<int64_t>(bytes.size());
            return std::nullopt;
        },
        core::CancelToken(), options);
    // A set status is an error; an empty one means success.
    ASSERT_FALSE(st) << st->text();
    // 79 * 5000 = 395000. The sum would be higher if bytes from the gaps or repeated pieces were
    // handed over as well.
    EXPECT_EQ(delivered, static_cast<int64_t>(ranges.size()) * 5000);
    for (const auto& r : ranges)
        ASSERT_EQ(image.substr(static_cast<size_t>(r.offset), 5000), big.substr(static_cast<size_t>(r.offset), 5000));
}

}  // namespace
}  // namespace portal::test
