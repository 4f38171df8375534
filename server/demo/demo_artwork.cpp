#include "server/demo/demo_artwork.h"

namespace demo {

namespace {
std::string n(double v) { return std::to_string(static_cast<int>(v)); }

std::string escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else out.push_back(c);
    }
    return out;
}
}  // namespace

std::string landscapeSvg(int w, int h, const Palette& p, const std::string& title, const std::string& subtitle) {
    double W = w, H = h;
    std::string s;
    s += "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + n(W) + "\" height=\"" + n(H) + "\" viewBox=\"0 0 " +
         n(W) + " " + n(H) + "\">";
    s += "<defs><linearGradient id=\"sky\" x1=\"0\" y1=\"0\" x2=\"0\" y2=\"1\"><stop offset=\"0\" stop-color=\"" +
         std::string(p.skyTop) + "\"/><stop offset=\"1\" stop-color=\"" + p.skyBottom + "\"/></linearGradient></defs>";
    s += "<rect width=\"100%\" height=\"100%\" fill=\"url(#sky)\"/>";
    s += "<circle cx=\"" + n(W * 0.72) + "\" cy=\"" + n(H * 0.32) + "\" r=\"" + n(H * 0.13) + "\" fill=\"" + p.sun +
         "\" opacity=\"0.9\"/>";
    s += "<path d=\"M0 " + n(H * 0.7) + " L" + n(W * 0.18) + " " + n(H * 0.38) + " L" + n(W * 0.33) + " " +
         n(H * 0.6) + " L" + n(W * 0.52) + " " + n(H * 0.3) + " L" + n(W * 0.7) + " " + n(H * 0.58) + " L" +
         n(W * 0.86) + " " + n(H * 0.42) + " L" + n(W) + " " + n(H * 0.62) + " L" + n(W) + " " + n(H) + " L0 " + n(H) +
         " Z\" fill=\"" + p.far + "\" opacity=\"0.85\"/>";
    s += "<path d=\"M0 " + n(H * 0.85) + " Q" + n(W * 0.25) + " " + n(H * 0.62) + " " + n(W * 0.5) + " " +
         n(H * 0.8) + " T" + n(W) + " " + n(H * 0.74) + " L" + n(W) + " " + n(H) + " L0 " + n(H) + " Z\" fill=\"" +
         p.near + "\"/>";
    s += "<text x=\"" + n(W * 0.06) + "\" y=\"" + n(H * 0.2) + "\" font-family=\"serif\" font-size=\"" +
         n(H * 0.11) + "\" font-weight=\"bold\" fill=\"#f5e6c8\">" + escape(title) + "</text>";
    s += "<text x=\"" + n(W * 0.06) + "\" y=\"" + n(H * 0.29) + "\" font-family=\"sans-serif\" font-size=\"" +
         n(H * 0.05) + "\" fill=\"#f5e6c8\" opacity=\"0.85\">" + escape(subtitle) + "</text>";
    s += "</svg>\n";
    return s;
}

}  // namespace demo
