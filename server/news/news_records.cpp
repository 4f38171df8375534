/*
 * Holds the fixed list of news categories and turns database rows for posts and banners into the
 * JSON the portal sends. The admin form checks categories against the same table that supplies
 * their labels, so a category added there is accepted and labelled at once.
 */
#include "server/news/news_records.h"

#include "server/users/user_json.h"

namespace news {

namespace {
struct Category {
    const char* slug;
    const char* label;
};
// Posts store the slug, not the label. A label can be reworded freely, but posts saved under a
// removed or renamed slug would get an empty CategoryName.
constexpr Category kCategories[] = {{"tin-tuc", "Tin tức"},
                                    {"su-kien", "Sự kiện"},
                                    {"tinh-nang", "Tính năng"},
                                    {"huong-dan", "Hướng dẫn"},
                                    {"cong-dong", "Cộng đồng"}};
}  // namespace

bool validCategory(const std::string& c) {
    for (const auto& k : kCategories)
        if (c == k.slug) return true;
    return false;
}

const char* categoryLabel(const std::string& c) {
    for (const auto& k : kCategories)
        if (c == k.slug) return k.label;
    return "";
}

core::Json postJson(const db::Row& r, bool withContent) {
    std::string iso = users::isoTime(r.integer("created_at"));
    // Cuts the date out by position, so isoTime must start with YYYY-MM-DD: "2024-03-05..."
    // becomes "05/03/2024". A string shorter than 8 characters would make substr throw.
    std::string day = iso.substr(8, 2) + "/" + iso.substr(5, 2) + "/" + iso.substr(0, 4);
    core::Json j{{"ID", r.integer("id")},
                 {"Title", r.text("title")},
                 {"Slug", r.text("slug")},
                 {"Category", r.text("category")},
                 {"CategoryName", categoryLabel(r.text("category"))},
                 {"Image", r.text("image")},
                 {"Link", r.text("link")},
                 {"Description", r.text("description")},
                 {"IsHot", r.integer("is_hot")},
                 {"IsActive", r.integer("is_active")},
                 {"createdAt", iso},
                 {"day", day}};
    // Content can be far longer than the other fields, so it is added on request.
    if (withContent) j["Content"] = r.text("content");
    return j;
}

// IsActive goes out as the stored integer, not as a JSON boolean, just as in postJson.
core::Json bannerJson(const db::Row& r) {
    return core::Json{{"ID", r.integer("id")},
                      {"Title", r.text("title")},
                      {"Image", r.text("image")},
                      {"Link", r.text("link")},
                      {"SortOrder", r.integer("sort_order")},
                      {"IsActive", r.integer("is_active")},
                      {"createdAt", users::isoTime(r.integer("created_at"))}};
}

}  // namespace news
