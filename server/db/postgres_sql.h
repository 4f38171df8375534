#pragma once
// The statements the stores write once, with SQLite's `?` and `?N`
// placeholders and its case-blind LIKE, in PostgreSQL's own terms: `$N`
// placeholders and ILIKE. Quoted text ('...', "...") and comments are copied
// untouched.
#include <string>
#include <string_view>

namespace db {

std::string toPostgresSql(std::string_view sql);

}  // namespace db
