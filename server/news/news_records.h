#pragma once
// News posts and banners as the pages read them, and the five categories.
#include <string>

#include "core/json.h"
#include "server/db/database.h"

namespace news {

bool validCategory(const std::string& c);  // tin-tuc, su-kien, tinh-nang, huong-dan, cong-dong
const char* categoryLabel(const std::string& c);

// `ID`, `Title`, `Slug`, `Category`, `CategoryName`, `Image`, `Link`,
// `Description`, `IsHot`, `IsActive`, `createdAt`, `day` ("dd/mm/yyyy"), and
// `Content` when `withContent`.
core::Json postJson(const db::Row& r, bool withContent);
// `ID`, `Title`, `Image`, `Link`, `SortOrder`, `IsActive`, `createdAt`.
core::Json bannerJson(const db::Row& r);

}  // namespace news
