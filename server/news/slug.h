#pragma once
// URL slugs made from Vietnamese titles: diacritics folded ("Đại hội" →
// "dai-hoi"), anything but a-z and 0-9 turned into single dashes.
#include <string>

namespace news {

std::string slugify(const std::string& title);
// True for 1-120 characters of [a-z0-9-], not starting or ending with "-".
bool validSlug(const std::string& slug);

}  // namespace news
