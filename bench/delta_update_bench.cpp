// ApplyUpdates of one large data file after a small change, from a loopback
// host that serves byte ranges: once from a host folder without a block index
// (the whole file travels) and once from one with "list.pak.blocks" (only the
// changed ranges travel). The new version differs from the player's copy in
// three places of 1 MiB each: an insertion that shifts everything after it,
// an overwrite, and an append. The host is a separate process (this program
// with "--serve").
// A third run fetches only the changed part of the blocks at the edges of
// each change (gameUpdateFineEdges); every figure is also given against the
// bytes that changed.
// Usage: delta_update_bench [MIB [KIB]]   (default 2048 MiB and changes of
// 1024 KiB; "256 341" is a 256 MiB file with about 1 MiB changed in all)
#include <httplib.h>

#include <cstdlib>
#include <sstream>
#include <thread>

#include "bench/loopback_host.h"
#include "core/http_client.h"
#include "core/testing/counting_http_client.h"
#include "game/update_apply.h"
#include "launcher/app.h"
#include "manifest/block_index.h"
#include "manifest/sha256_file.h"

namespace {

constexpr int64_t kMiB = 1 << 20;
namespace fs = std::filesystem;
const std::string kRel = "data/world.pak";

// The ranges of a "bytes=a-b,c-d" header within a file of `size` bytes
// (first and last byte); empty when the header is absent or not of that form.
std::vector<std::pair<size_t, size_t>> parseRanges(const std::string& header, size_t size) {
    std::vector<std::pair<size_t, size_t>> out;
    if (header.rfind("bytes=", 0) != 0) return out;
    std::stringstream list(header.substr(6));
    for (std::string item; std::getline(list, item, ',');) {
        size_t dash = item.find('-');
        if (dash == std::string::npos || dash == 0) return {};
        size_t first = std::stoull(item.substr(0, dash)), last = std::stoull(item.substr(dash + 1));
        if (first > last || last >= size) return {};
        out.emplace_back(first, last);
    }
    return out;
}

// Serves "/<plain|delta>/<path>" from `dir` until "/quit", streaming files
// from disk and answering Range requests as a static file server does (one
// part, or multipart/byteranges for several); "/plain/" has no block index.
int serve(const std::string& dir, const std::string& portFile) {
    httplib::Server server;
    server.set_keep_alive_max_count(1000000);
    server.set_tcp_nodelay(true);
    // The ranges are answered below, by hand, with the file's real size.
    server.set_pre_routing_handler([](const httplib::Request& req, httplib::Response&) {
        const_cast<httplib::Request&>(req).ranges.clear();  // the server's own request
        return httplib::Server::HandlerResponse::Unhandled;
    });
    server.Get(R"(/(plain|delta)/(.+))", [dir](const httplib::Request& req, httplib::Response& res) {
        const std::string kind = req.matches[1], rel = req.matches[2];
        fs::path file = fs::path(dir) / rel;
        std::error_code ec;
        const size_t size = fs::file_size(file, ec);
        if (ec || (kind == "plain" && rel == "list.pak.blocks")) {
            res.status = 404;
            return;
        }
        // The body as pieces: literal text, or a stretch of the file.
        struct Piece {
            std::string text;
            size_t offset = 0, length = 0;
        };
        auto pieces = std::make_shared<std::vector<Piece>>();
        const auto ranges = parseRanges(req.get_header_value("Range"), size);
        const std::string type = "application/octet-stream";
        std::string contentType = type;
        if (ranges.empty()) {
            pieces->push_back({"", 0, size});
        } else if (ranges.size() == 1) {
            res.status = 206;
            res.set_header("Content-Range", "bytes " + std::to_string(ranges[0].first) + "-" +
                                                std::to_string(ranges[0].second) + "/" + std::to_string(size));
            pieces->push_back({"", ranges[0].first, ranges[0].second - ranges[0].first + 1});
        } else {
            res.status = 206;
            const std::string boundary = "bench-boundary-7d1f";
            contentType = "multipart/byteranges; boundary=" + boundary;
            for (auto [first, last] : ranges) {
                pieces->push_back({"\r\n--" + boundary + "\r\nContent-Type: " + type + "\r\nContent-Range: bytes " +
                                       std::to_string(first) + "-" + std::to_string(last) + "/" + std::to_string(size) +
                                       "\r\n\r\n",
                                   0, 0});
                pieces->push_back({"", first, last - first + 1});
            }
            pieces->push_back({"\r\n--" + boundary + "--\r\n", 0, 0});
        }
        size_t total = 0;
        for (const auto& p : *pieces) total += p.text.empty() ? p.length : p.text.size();
        auto in = std::make_shared<std::ifstream>(file, std::ios::binary);
        auto buf = std::make_shared<std::vector<char>>(1 << 20);
        // Writes the piece that holds body byte `offset`, from that byte on.
        res.set_content_provider(total, contentType, [=](size_t offset, size_t, httplib::DataSink& sink) {
            size_t at = 0;
            for (const auto& p : *pieces) {
                const size_t len = p.text.empty() ? p.length : p.text.size();
                if (offset >= at + len) {
                    at += len;
                    continue;
                }
                const size_t skip = offset - at;
                if (!p.text.empty()) return sink.write(p.text.data() + skip, len - skip);
                const size_t n = std::min(buf->size(), len - skip);
                in->clear();
                in->seekg(static_cast<std::streamoff>(p.offset + skip));
                in->read(buf->data(), static_cast<std::streamsize>(n));
                return in->gcount() == static_cast<std::streamsize>(n) && sink.write(buf->data(), n);
            }
            return false;
        });
    });
    return bench::listenUntilQuit(server, portFile);
}

// Appends `size` bytes of `from` starting at `offset` to `out`.
void copyRange(std::ifstream& from, int64_t offset, int64_t size, std::ofstream& out) {
    std::vector<char> buf(8 * kMiB);
    from.clear();
    from.seekg(offset);
    while (size > 0) {
        auto n = static_cast<std::streamsize>(std::min<int64_t>(size, int64_t(buf.size())));
        from.read(buf.data(), n);
        out.write(buf.data(), n);
        size -= n;
    }
}

void copyNoise(const fs::path& scratch, int64_t size, uint64_t seed, std::ofstream& out) {
    fs::path noise = scratch / "noise";
    bench::writeNoise(noise, uint64_t(size), seed);
    std::ifstream in(noise, std::ios::binary);
    copyRange(in, 0, size, out);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace bench;
    if (argc == 4 && std::string(argv[1]) == "--serve") return serve(argv[2], argv[3]);
    const int64_t size = (argc > 1 ? std::atoll(argv[1]) : 2048) * kMiB;
    const int64_t change = (argc > 2 ? std::atoll(argv[2]) : 1024) << 10;

    ScratchDir scratch("delta");
    const fs::path hostDir = scratch.path() / "host", oldFile = scratch.path() / "old.pak";
    fs::create_directories(hostDir / "data");

    // The player's copy, and the new version: `change` bytes inserted at a
    // quarter, overwritten at three fifths (of the new file), and appended.
    writeNoise(oldFile, uint64_t(size), 1);
    const fs::path newFile = hostDir / kRel;
    {
        std::ifstream old(oldFile, std::ios::binary);
        std::ofstream out(newFile, std::ios::binary | std::ios::trunc);
        const int64_t insertAt = size / 4 + 12345, overwriteAt = size * 3 / 5 + 777;
        copyRange(old, 0, insertAt, out);
        copyNoise(scratch.path(), change, 2, out);
        copyRange(old, insertAt, overwriteAt - change - insertAt, out);
        copyNoise(scratch.path(), change, 3, out);
        copyRange(old, overwriteAt, size - overwriteAt, out);
        copyNoise(scratch.path(), change, 4, out);
    }
    const std::string hash = *game::sha256File(newFile);
    const int64_t newSize = int64_t(fs::file_size(newFile));
    double tIndex = seconds([&] {
        auto entry = game::indexFile(newFile, kRel, hash);
        std::ofstream(hostDir / "list.pak.blocks", std::ios::binary) << game::encodeBlockIndex({{*entry}});
    });
    const int64_t indexSize = int64_t(fs::file_size(hostDir / "list.pak.blocks"));

    fs::path portFile = scratch.path() / "port";
    std::string base = startHost({"--serve", hostDir.string(), portFile.string()}, portFile, scratch.path());

    launcher::App app(core::makeHttpClient());
    SerialisingContext ctx;
    app.setContext(&ctx);
    const fs::path root = scratch.path() / "game";
    game::GameEnv env = gameEnv(app, &root, scratch.path() / "user");
    testing_support::CountingHttpClient counting(app.http());
    env.http = &counting;
    const core::Json items = core::Json::array({core::Json{{"relPath", kRel}, {"hash", hash}}});

    // One update of the player's copy from `kind`; answers seconds and bytes.
    auto run = [&](const char* kind, bool fineEdges) {
        fs::remove_all(root);
        fs::create_directories(root / "data");
        fs::copy_file(oldFile, root / kRel);
        launcher::AppConfig config;
        config.GameUpdateHost = base + "/" + kind;
        config.GameUpdateFineEdges = fineEdges ? "true" : "false";
        app.setConfig(config);
        counting.reset();
        double t = seconds([&] {
            auto answer = game::applyUpdates(env, items);
            if (!answer || (*answer)["updated"] != 1) {
                std::fprintf(stderr, "unexpected answer: %s\n",
                             answer ? core::dumpJson(*answer).substr(0, 300).c_str() : answer.error().text().c_str());
                std::exit(1);
            }
        });
        if (*game::sha256File(root / kRel) != hash) {
            std::fprintf(stderr, "wrong file after the %s update\n", kind);
            std::exit(1);
        }
        return std::pair<double, int64_t>(t, counting.received());
    };
    auto [tWhole, bytesWhole] = run("plain", false);
    auto [tDelta, bytesDelta] = run("delta", false);
    auto [tFine, bytesFine] = run("delta", true);
    core::HttpRequest quit;
    quit.url = base + "/quit";
    (void)app.http().send(quit, core::CancelToken());

    const double mib = double(newSize) / kMiB;
    const double changed = double(3 * change);
    std::printf("Delta update: %.0f MiB file, %lld KiB inserted + overwritten + appended each\n", mib,
                static_cast<long long>(change >> 10));
    std::printf("  block index            %lld bytes (%.4f%% of the file), written in %.2f s\n",
                static_cast<long long>(indexSize), 100.0 * double(indexSize) / double(newSize), tIndex);
    std::printf("  whole file (no index)  %.2f s  %lld bytes received\n", tWhole, static_cast<long long>(bytesWhole));
    std::printf("  changed ranges         %.2f s  %lld bytes received, %.3f x the changed bytes\n", tDelta,
                static_cast<long long>(bytesDelta), double(bytesDelta) / changed);
    std::printf("  finer edges            %.2f s  %lld bytes received, %.3f x the changed bytes (target <= 1.1)\n",
                tFine, static_cast<long long>(bytesFine), double(bytesFine) / changed);
    std::printf("  bytes ratio (delta / file): %.4f (target <= 0.02)\n", double(bytesDelta) / double(newSize));
    std::printf("  time ratio (delta / whole): %.2f (target <= 1.00)\n", tDelta / tWhole);
}
