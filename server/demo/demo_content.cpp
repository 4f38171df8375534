#include "server/demo/demo_content.h"

#include <fstream>

#include "server/demo/demo_artwork.h"
#include "server/payments/payment_settings.h"

namespace demo {

namespace fs = std::filesystem;

namespace {

struct Post {
    const char* title;
    const char* slug;
    const char* category;
    const char* description;
    const char* content;
    int hot;
    Palette art;
};

const Post kPosts[] = {
    {"Khai mở máy chủ Thanh Vân Lĩnh", "khai-mo-may-chu-thanh-van-linh", "tin-tuc",
     "Máy chủ mới Thanh Vân Lĩnh chính thức đón các hiệp khách từ 20 giờ tối nay.",
     "<p>Sau nhiều tuần chuẩn bị, máy chủ <strong>Thanh Vân Lĩnh</strong> chính thức mở cửa. Mỗi hiệp khách gia nhập "
     "trong ba ngày đầu nhận một túi lương khô và một con ngựa gỗ dùng trong bảy ngày.</p><p>Hãy cập nhật phiên bản "
     "mới nhất trước khi vào game.</p>",
     1, {"#2b1a3d", "#d9825b", "#4a2f4f", "#1c1424", "#f7d774"}},
    {"Bảo trì định kỳ sáng thứ Hai", "bao-tri-dinh-ky-sang-thu-hai", "tin-tuc",
     "Hệ thống tạm dừng từ 6 giờ đến 8 giờ sáng để nâng cấp máy chủ.",
     "<p>Trong thời gian bảo trì, các hiệp khách không thể đăng nhập. Sau bảo trì, mỗi tài khoản được tặng "
     "<em>5 Hồi Khí Đan</em> như lời cảm ơn.</p>",
     0, {"#10243a", "#4f7ea8", "#24435e", "#0d1a27", "#e8eef5"}},
    {"Lôi đài Tử Cấm mùa Xuân", "loi-dai-tu-cam-mua-xuan", "su-kien",
     "Giải đấu lôi đài mở đăng ký cho mọi môn phái, phần thưởng là danh hiệu Đệ Nhất Kiếm.",
     "<p>Lôi đài <strong>Tử Cấm</strong> diễn ra vào tối thứ Bảy hằng tuần. Mỗi trận đấu kéo dài ba hiệp; người "
     "thắng ba trận liên tiếp được ghi danh trên bảng vàng.</p>",
     1, {"#3a0d0d", "#c2452d", "#5c1d1d", "#240808", "#ffcf70"}},
    {"Hội hoa đăng bên bờ Lạc Thủy", "hoi-hoa-dang-ben-bo-lac-thuy", "su-kien",
     "Thả đèn hoa đăng, giải câu đố và nhận Nguyệt Bính trong ba đêm trăng rằm.",
     "<p>Các hiệp khách hãy tụ họp bên bờ <strong>Lạc Thủy</strong>, thả đèn hoa đăng và giải câu đố của lão ông "
     "bán đèn để nhận Nguyệt Bính.</p>",
     0, {"#0b1533", "#3b4d8f", "#1b2752", "#070d21", "#fff3b0"}},
    {"Hệ thống tu luyện Kinh Mạch", "he-thong-tu-luyen-kinh-mach", "tinh-nang",
     "Khai thông mười hai kinh mạch để tăng nội lực và mở khóa chiêu thức ẩn.",
     "<p>Mỗi kinh mạch khai thông tăng một phần nội lực. Khi đủ mười hai kinh mạch, nhân vật lĩnh ngộ một chiêu "
     "thức ẩn riêng của môn phái.</p>",
     0, {"#0f2a22", "#3f8f6b", "#1d4a3a", "#0a1c16", "#d8f5c8"}},
    {"Thú cưỡi Bạch Hạc", "thu-cuoi-bach-hac", "tinh-nang",
     "Bạch Hạc giúp di chuyển nhanh giữa các thành và vượt qua sông núi.",
     "<p>Hoàn thành chuỗi nhiệm vụ <em>Tiếng hạc trên non</em> để nhận Bạch Hạc. Thú cưỡi có thể nâng cấp bằng "
     "Linh Vũ thu thập trong phó bản.</p>",
     0, {"#1f2f3f", "#9fb8c9", "#45617a", "#18222d", "#ffffff"}},
    {"Hướng dẫn tân thủ: mười bước đầu tiên", "huong-dan-tan-thu-muoi-buoc-dau-tien", "huong-dan",
     "Từ chọn môn phái đến nhận thú cưỡi đầu tiên, mọi điều người mới cần biết.",
     "<ol><li>Chọn môn phái hợp lối chơi.</li><li>Làm nhiệm vụ chính tuyến tại Thanh Vân Lĩnh.</li><li>Gia nhập "
     "bang hội để nhận trợ giúp.</li></ol><p>Chúc các hiệp khách thuận buồm xuôi gió!</p>",
     1, {"#2d2410", "#b08d3c", "#5a4a22", "#1c170a", "#fbe7a1"}},
    {"Cách nạp Xu an toàn", "cach-nap-xu-an-toan", "huong-dan",
     "Chuyển khoản đúng nội dung để hệ thống tự động cộng Xu trong vài phút.",
     "<p>Vào trang <strong>Nạp tiền</strong>, chọn Ngân hàng, tạo mã chuyển khoản và chuyển đúng số tiền với đúng "
     "nội dung. Mã chỉ có hiệu lực trong 15 phút.</p>",
     0, {"#102a2a", "#3c8c8c", "#1f4d4d", "#0a1b1b", "#e0fff7"}},
    {"Bang hội Kim Ô tuyển thành viên", "bang-hoi-kim-o-tuyen-thanh-vien", "cong-dong",
     "Bang hội Kim Ô tìm những hiệp khách yêu thích phó bản và công thành.",
     "<p>Kim Ô luyện phó bản mỗi tối và tham gia công thành cuối tuần. Liên hệ bang chủ <em>Lãnh Phong</em> trong "
     "game để gia nhập.</p>",
     0, {"#301a05", "#d9822b", "#5a3510", "#1d1003", "#ffd27a"}},
    {"Cuộc thi ảnh đẹp giang hồ", "cuoc-thi-anh-dep-giang-ho", "cong-dong",
     "Gửi ảnh chụp phong cảnh trong game, ba tác phẩm đẹp nhất nhận quà lưu niệm.",
     "<p>Mỗi hiệp khách gửi tối đa ba ảnh. Ban giám khảo chấm theo bố cục, ánh sáng và câu chuyện trong ảnh.</p>",
     0, {"#1b1035", "#8a5ac2", "#3a2663", "#110a22", "#f0d9ff"}},
};

struct Banner {
    const char* title;
    const char* subtitle;
    const char* file;
    const char* linkSlug;
    Palette art;
};

const Banner kBanners[] = {
    {"Thanh Vân Lĩnh", "Máy chủ mới đã mở cửa", "banner-thanh-van-linh.svg", "khai-mo-may-chu-thanh-van-linh",
     {"#2b1a3d", "#d9825b", "#4a2f4f", "#1c1424", "#f7d774"}},
    {"Lôi đài Tử Cấm", "Tranh danh hiệu Đệ Nhất Kiếm", "banner-loi-dai-tu-cam.svg", "loi-dai-tu-cam-mua-xuan",
     {"#3a0d0d", "#c2452d", "#5c1d1d", "#240808", "#ffcf70"}},
    {"Hội hoa đăng", "Ba đêm trăng rằm bên Lạc Thủy", "banner-hoi-hoa-dang.svg", "hoi-hoa-dang-ben-bo-lac-thuy",
     {"#0b1533", "#3b4d8f", "#1b2752", "#070d21", "#fff3b0"}},
};

core::Status writeFile(const fs::path& p, const std::string& bytes) {
    std::error_code ec;
    fs::create_directories(p.parent_path(), ec);
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out) return core::Error("write " + p.string());
    return std::nullopt;
}

core::Status webSettings(portal::Services& s) {
    const std::pair<const char*, const char*> kv[] = {
        {"site_name", "Tavrin"},
        {"site_description", "Giang hồ rộng lớn, mỗi môn phái một con đường. Bản demo của cổng Tavrin."},
        {"background_pc", "/uploads/demo/nen-pc.svg"},
        {"background_mobile", "/uploads/demo/nen-mobile.svg"},
        {"link_pc", "#"},
        {"link_zalo", "#"},
        {"link_facebook", "#"},
        {"link_youtube", "#"},
        {"link_tiktok", "#"},
        {"show_admin_login_url", "true"},
        {"admin_secure_key", "pavlek3"},
        {"registration_enabled", "true"},
    };
    for (const auto& [k, v] : kv)
        if (auto e = s.settings.set("web", k, v)) return e;
    Palette dusk{"#1a1200", "#7a5a1e", "#3d2f00", "#120d00", "#f5e6c8"};
    fs::path demo = s.uploads.root() / "demo";
    if (auto e = writeFile(demo / "nen-pc.svg", landscapeSvg(1920, 1080, dusk, "Tavrin", "Giang hồ đang chờ"))) return e;
    return writeFile(demo / "nen-mobile.svg", landscapeSvg(750, 1334, dusk, "Tavrin", "Giang hồ đang chờ"));
}

core::Status news(portal::Services& s) {
    fs::path dir = s.uploads.root() / "demo";
    int64_t t = s.now() - 86400 * 10;
    for (const auto& p : kPosts) {
        std::string file = std::string(p.slug) + ".svg";
        if (auto e = writeFile(dir / file, landscapeSvg(1200, 630, p.art, p.title, "Tavrin"))) return e;
        auto r = s.news.createPost({p.title, p.slug, p.category, "/uploads/demo/" + file, "", p.description,
                                    p.content, int64_t(p.hot), 1},
                                   t, t);
        if (!r) return r.error();
        t += 86400;
    }
    int64_t order = 1;
    for (const auto& b : kBanners) {
        if (auto e = writeFile(dir / b.file, landscapeSvg(1200, 500, b.art, b.title, b.subtitle))) return e;
        auto r = s.news.createBanner({b.title, std::string("/uploads/demo/") + b.file,
                                      std::string("/tin-tuc/bai-viet?slug=") + b.linkSlug, order++, 1},
                                     s.now());
        if (!r) return r.error();
    }
    return std::nullopt;
}

core::Status payments(portal::Services& s) {
    const std::tuple<const char*, const char*, int64_t, int64_t> cards[] = {
        {"THIENLONG", "Thẻ Thiên Long", 100, 0},
        {"KIMPHUONG", "Thẻ Kim Phượng", 95, 0},
        {"HUYENVU", "Thẻ Huyền Vũ", 90, 1},
    };
    for (const auto& [key, name, rate, status] : cards) {
        if (auto e = s.cards.create({key, name, rate, status})) return e;
    }
    payments::PaymentSettings p;
    p.bankCode = "DEMO";
    p.bankAccount = "0000123456789";
    p.bankName = "Ngân hàng Thử Nghiệm";
    p.bankHolder = "TAVRIN DEMO";
    return payments::savePaymentSettings(s.settings, p);
}

core::Status launcher(portal::Services& s, const std::string& origin) {
    const std::pair<const char*, std::string> kv[] = {
        {"appTitle", "Tavrin"},
        {"gameDownloadUrl", origin + "/uploads/client/tavrin-demo-client.zip"},
        {"gameUpdateHost", origin + "/uploads/update"},
        {"gameUpdateHashFiles", "game.exe"},
        {"gameExeName", "game.exe"},
        {"gameDirName", "direct"},
        {"gameSettingsFileName", "marolin.ini"},
    };
    for (const auto& [k, v] : kv)
        if (auto e = s.settings.set("app", k, v)) return e;
    if (auto e = s.settings.set("advanced", "maintenance_mode", false)) return e;
    return s.settings.set("advanced", "max_characters_per_account", 3);
}

}  // namespace

core::Status createDemoContent(portal::Services& s, const std::string& origin) {
    return s.db.transaction([&]() -> core::Status {
        if (auto e = webSettings(s)) return core::Error("web settings", *e);
        if (auto e = news(s)) return core::Error("news", *e);
        if (auto e = payments(s)) return core::Error("payments", *e);
        if (auto e = launcher(s, origin)) return core::Error("launcher configuration", *e);
        return std::nullopt;
    });
}

}  // namespace demo
