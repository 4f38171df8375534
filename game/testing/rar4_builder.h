#pragma once
// Builds small RAR 4 archives with stored (uncompressed) entries, so tests can
// make the archives they unpack: no free tool writes RAR. The format is the
// published RAR 4 block layout; `encrypted` only sets the header flag, which
// is how readers learn that an entry needs a password.
#include <cstdint>
#include <string>
#include <vector>

namespace game::testing {

class Rar4Builder {
public:
    Rar4Builder() {
        out_ = std::string("Rar!\x1a\x07\x00", 7);
        std::string main;
        put8(main, 0x73);
        put16(main, 0);
        put16(main, 13);
        put16(main, 0);
        put32(main, 0);
        block(main);
    }
    Rar4Builder& folder(const std::string& name) { return entry(name, "", true, false); }
    Rar4Builder& file(const std::string& name, const std::string& content, bool encrypted = false) {
        return entry(name, content, false, encrypted);
    }
    std::string finish() {
        out_ += std::string("\xc4\x3d\x7b\x00\x40\x07\x00", 7);
        return out_;
    }

private:
    Rar4Builder& entry(const std::string& name, const std::string& content, bool dir, bool encrypted) {
        std::string h;
        put8(h, 0x74);
        put16(h, 0x8000 | (dir ? 0x00E0 : 0) | (encrypted ? 0x0004 : 0));
        put16(h, static_cast<uint16_t>(32 + name.size()));
        put32(h, static_cast<uint32_t>(content.size()));  // packed size
        put32(h, static_cast<uint32_t>(content.size()));  // unpacked size
        put8(h, 3);                                       // host: Unix
        put32(h, crc32(content));
        put32(h, 0x5A210000);  // a DOS date in 2025
        put8(h, 29);           // version needed: 2.9
        put8(h, 0x30);         // method: store
        put16(h, static_cast<uint16_t>(name.size()));
        put32(h, dir ? 040755 : 0100644);
        h += name;
        block(h);
        out_ += content;
        return *this;
    }
    // Prepends the header CRC (low 16 bits of CRC-32 over the rest).
    void block(const std::string& rest) {
        uint32_t crc = crc32(rest) & 0xFFFF;
        put16(out_, static_cast<uint16_t>(crc));
        out_ += rest;
    }
    static uint32_t crc32(const std::string& data) {
        uint32_t c = 0xFFFFFFFFu;
        for (unsigned char b : data) {
            c ^= b;
            for (int k = 0; k < 8; ++k) c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
        }
        return ~c;
    }
    static void put8(std::string& s, uint8_t v) { s += static_cast<char>(v); }
    static void put16(std::string& s, uint16_t v) {
        put8(s, v & 0xFF);
        put8(s, v >> 8);
    }
    static void put32(std::string& s, uint32_t v) {
        put16(s, v & 0xFFFF);
        put16(s, v >> 16);
    }

    std::string out_;
};

}  // namespace game::testing
