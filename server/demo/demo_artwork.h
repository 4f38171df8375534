#pragma once
// Original vector artwork for the demo world (banners, post covers):
// layered mountains under a gradient sky, a sun and a title.
#include <string>

namespace demo {

struct Palette {
    const char* skyTop;
    const char* skyBottom;
    const char* far;
    const char* near;
    const char* sun;
};

// An SVG picture `width` × `height` with `title` and `subtitle` written on it.
std::string landscapeSvg(int width, int height, const Palette& p, const std::string& title,
                         const std::string& subtitle);

}  // namespace demo
