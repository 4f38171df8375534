#pragma once
// News posts and banners in the database. Post rows carry the columns
// news::postJson reads, banner rows those news::bannerJson reads.
#include <cstdint>
#include <optional>
#include <string>

#include "core/error.h"
#include "server/db/database.h"

namespace news {

struct PostFields {
    std::string title, slug, category, image, link, description, content;
    int64_t isHot = 0, isActive = 1;
};

struct BannerFields {
    std::string title, image, link;
    int64_t sortOrder = 0, isActive = 1;
};

class NewsStore {
public:
    explicit NewsStore(db::Database& db) : db_(db) {}

    // Published posts, newest first; `category` empty for all.
    core::Result<db::Rows> published(const std::string& category, int64_t limit);
    core::Result<std::optional<db::Row>> publishedById(int64_t id);
    core::Result<std::optional<db::Row>> publishedBySlug(const std::string& slug);
    // Every post, newest first.
    core::Result<db::Rows> allPosts();
    core::Result<std::optional<db::Row>> post(int64_t id);
    // True when a post other than `selfId` has `slug`.
    core::Result<bool> slugTaken(const std::string& slug, int64_t selfId);
    core::Result<int64_t> createPost(const PostFields& p, int64_t createdAt, int64_t updatedAt);
    core::Status updatePost(int64_t id, const PostFields& p, int64_t updatedAt);
    // False when there was no such post.
    core::Result<bool> removePost(int64_t id);

    // Banners in display order; `activeOnly` for the public pages.
    core::Result<db::Rows> banners(bool activeOnly);
    core::Result<std::optional<db::Row>> banner(int64_t id);
    core::Result<int64_t> createBanner(const BannerFields& b, int64_t createdAt);
    core::Status updateBanner(int64_t id, const BannerFields& b);
    core::Result<bool> removeBanner(int64_t id);

private:
    db::Database& db_;
};

}  // namespace news
