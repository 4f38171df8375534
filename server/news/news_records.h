#pragma once
// News posts and banners as the pages read them, and the five categories.
#include <string>

#include "core/json.h"
#include "server/db/database.h"

namespace news {

inline constexpr const char* kPostColumns =
    "id, title, slug, category, image, link, description, content, is_hot, is_active, created_at";
inline constexpr const char* kBannerColumns = "id, title, image, link, sort_order, is_active, created_at";

bool validCategory(const std::string& c);  // tin-tuc, su-kien, tinh-nang, huong-dan, cong-dong
const char* categoryLabel(const std::string& c);

// `ID`, `Title`, `Slug`, `Category`, `CategoryName`, `Image`, `Link`,
// `Description`, `IsHot`, `IsActive`, `createdAt`, `day` ("dd/mm/yyyy"), and
// `Content` when `withContent`.
core::Json postJson(const db::Row& r, bool withContent);
// `ID`, `Title`, `Image`, `Link`, `SortOrder`, `IsActive`, `createdAt`.
core::Json bannerJson(const db::Row& r);

}  // namespace news
