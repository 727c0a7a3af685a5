#include "platform/render/font.h"

#include <stb_truetype.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <utility>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

namespace em {
namespace {

// Text uses the smallest bake at least its size, so UI text from 14 to 128 px is drawn at
// 0.5x to 1x of a bake (crisp with linear filtering and a mip level). One bake at 64 px would
// draw 14 px text at 0.22x (blurry) and a 150 px title on a 1080x1920 screen at 2.3x (soft).
constexpr std::array<float, 4> kBakeSizes = {20.0f, 36.0f, 64.0f, 128.0f};

size_t BakeFor(float pixelSize) {
    for (size_t b = 0; b < kBakeSizes.size(); ++b) {
        if (pixelSize <= kBakeSizes[b]) return b;
    }
    return kBakeSizes.size() - 1;
}
// Empty texels around each glyph. Mip level 2 still keeps one texel between neighbours, so
// glyphs do not bleed into each other when text is drawn small.
constexpr int kGlyphPadding = 4;
// Rows at the top of the atlas kept for the solid block and the particle dot.
constexpr int kReservedRows = 40;
constexpr int kSolidBlockSize = 16;
constexpr int kDotX = 24;
constexpr int kDotSize = 32;
constexpr int kAtlasWidth = 1024;
constexpr int kMaxAtlasHeight = 4096;

// Estimates for a not-loaded font, close to DejaVu Sans so a fallback layout looks similar.
constexpr float kFallbackAdvanceEm = 0.55f;
constexpr float kFallbackAscentEm = 0.93f;
constexpr float kFallbackDescentEm = -0.24f;

constexpr char32_t kReplacement = U'?';
constexpr int kKernFirst = 32;
constexpr int kKernCount = 96;  // printable ASCII; pairs outside are not kerned

// What the game's texts use: ASCII, Latin-1 letters and signs, typographic punctuation, the
// euro, arrows, and a few symbols for rewards and ratings.
std::vector<char32_t> WantedCodepoints() {
    std::vector<char32_t> codepoints;
    for (char32_t c = 32; c < 127; ++c)
        codepoints.push_back(c);
    for (char32_t c = 160; c < 256; ++c)
        codepoints.push_back(c);
    for (char32_t c :
         {0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2026, 0x20AC, 0x2190, 0x2191,
          0x2192, 0x2193, 0x221E, 0x2605, 0x2606, 0x2665, 0x2713, 0x2715}) {
        codepoints.push_back(c);
    }
    return codepoints;
}

// Decodes one UTF-8 sequence at text[i] and advances i. Malformed bytes give U+FFFD and skip
// one byte, so broken strings still show something and never loop.
char32_t DecodeUtf8(std::string_view text, size_t& i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    int extra = 0;
    char32_t cp = 0;
    if (lead < 0x80) {
        ++i;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1;
        cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2;
        cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3;
        cp = lead & 0x07;
    } else {
        ++i;
        return 0xFFFD;
    }
    if (i + extra >= text.size()) {
        ++i;
        return 0xFFFD;
    }
    for (int k = 1; k <= extra; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (byte(i + k) & 0x3F);
    }
    i += extra + 1;
    return cp;
}

struct BakedGlyph {
    // Quad corners relative to the pen on the baseline, pixels at the bake size.
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
};

std::array<int16_t, 256> NoGlyphs() {
    std::array<int16_t, 256> table;
    table.fill(-1);
    return table;
}

struct Glyph {
    char32_t codepoint = 0;
    float advanceEm = 0.0f;
    std::array<BakedGlyph, kBakeSizes.size()> baked{};
};

// ---------------------------------------------------------------------------------------------
// Icons
// ---------------------------------------------------------------------------------------------

struct IconName {
    std::string_view name;
    char32_t codepoint;  // in the icon font's private-use area
};

// The game's icon names and their glyphs in the icon font (a couple dozen: a linear scan).
constexpr std::array<IconName, 29> kIcons = {{
    {"arrow-up", 0xF062}, {"bolt", 0xF0E7},     {"check", 0xF00C},    {"clock", 0xF017},
    {"close", 0xF00D},    {"coin", 0xF0D6},     {"fire", 0xF06D},     {"gear", 0xF013},
    {"gem", 0xF219},      {"gift", 0xF06B},     {"hand", 0xF25A},     {"heart", 0xF004},
    {"home", 0xF015},     {"level-up", 0xF148}, {"lock", 0xF023},     {"mute", 0xF026},
    {"pause", 0xF04C},    {"play", 0xF04B},     {"refresh", 0xF021},  {"shop", 0xF07A},
    {"sound", 0xF028},    {"star", 0xF005},     {"trophy", 0xF091},   {"unlock", 0xF09C},
    {"bomb", 0xF1E2},     {"flag", 0xF11E},     {"calendar", 0xF073}, {"arrow-down", 0xF063},
    {"gavel", 0xF0E3},
}};

constexpr std::string_view kIconOpen = "{icon:";
// Longer than any name: a '{icon:' without a close brace soon after is plain text.
constexpr size_t kMaxIconName = 24;

// Icons live in the private-use area, which the text faces do not draw.
bool IsIcon(char32_t cp) {
    return cp >= 0xE000 && cp <= 0xF8FF;
}

// The next character of a text: "{icon:name}" counts as the icon's one codepoint (an unknown
// name as '?'), anything else is decoded as UTF-8.
char32_t NextCodepoint(std::string_view text, size_t& i) {
    if (text[i] == '{' && text.substr(i, kIconOpen.size()) == kIconOpen) {
        const size_t nameBegin = i + kIconOpen.size();
        const size_t close = text.find('}', nameBegin);
        if (close != std::string_view::npos && close - nameBegin <= kMaxIconName) {
            const char32_t cp = IconCodepoint(text.substr(nameBegin, close - nameBegin));
            i = close + 1;
            return cp != 0 ? cp : kReplacement;
        }
    }
    return DecodeUtf8(text, i);
}

// Display text needs the printable ASCII range and a few signs for numbers ("1.2K $", "x2",
// "÷2").
std::vector<char32_t> DisplayCodepoints() {
    std::vector<char32_t> codepoints;
    for (char32_t c = 32; c < 127; ++c)
        codepoints.push_back(c);
    for (char32_t c : {0xD7, 0xF7, 0x2022, 0x2026, 0x20AC})
        codepoints.push_back(c);
    return codepoints;
}

std::vector<char32_t> IconCodepoints() {
    std::vector<char32_t> codepoints;
    for (const IconName& icon : kIcons)
        codepoints.push_back(icon.codepoint);
    std::sort(codepoints.begin(), codepoints.end());
    codepoints.erase(std::unique(codepoints.begin(), codepoints.end()), codepoints.end());
    return codepoints;
}

// ---------------------------------------------------------------------------------------------
// Faces
// ---------------------------------------------------------------------------------------------

// One font file: its metrics and the glyphs taken from it.
struct Face {
    std::vector<unsigned char> ttf;  // stbtt_fontinfo points into this; never resized
    stbtt_fontinfo info{};
    float ascentEm = kFallbackAscentEm;
    float descentEm = kFallbackDescentEm;
    float lineGapEm = 0.0f;
    std::vector<Glyph> glyphs;                    // sorted by codepoint
    std::array<int16_t, 256> latin = NoGlyphs();  // codepoint -> glyph index or -1
    std::vector<float> asciiKern;                 // kKernCount^2 pair adjustments, em

    bool Loaded() const { return !glyphs.empty(); }

    const Glyph* Find(char32_t cp) const {
        if (cp < latin.size()) {
            const int index = latin[cp];
            return index >= 0 ? &glyphs[static_cast<size_t>(index)] : nullptr;
        }
        const auto it =
            std::lower_bound(glyphs.begin(), glyphs.end(), cp,
                             [](const Glyph& g, char32_t value) { return g.codepoint < value; });
        return it != glyphs.end() && it->codepoint == cp ? &*it : nullptr;
    }

    float KernEm(char32_t a, char32_t b) const {
        if (asciiKern.empty()) return 0.0f;
        const auto ia = static_cast<int>(a) - kKernFirst, ib = static_cast<int>(b) - kKernFirst;
        if (ia < 0 || ib < 0 || ia >= kKernCount || ib >= kKernCount) return 0.0f;
        return asciiKern[static_cast<size_t>(ia * kKernCount + ib)];
    }

    // Reads a font file and takes the glyphs of `wanted` it has. False with `why` on failure.
    bool Read(const std::string& path, const std::vector<char32_t>& wanted, bool kern,
              std::string& why) {
        std::ifstream file(path, std::ios::binary);
        if (!file) {
            why = "cannot be opened";
            return false;
        }
        ttf.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        if (ttf.empty()) {
            why = "is empty";
            return false;
        }
        const int offset = stbtt_GetFontOffsetForIndex(ttf.data(), 0);
        if (offset < 0 || !stbtt_InitFont(&info, ttf.data(), offset)) {
            why = "is not a TrueType font";
            return false;
        }
        const float emScale = stbtt_ScaleForMappingEmToPixels(&info, 1.0f);
        int ascent = 0, descent = 0, lineGap = 0;
        stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);
        ascentEm = ascent * emScale;
        descentEm = descent * emScale;
        lineGapEm = lineGap * emScale;

        for (char32_t cp : wanted) {
            const int index = stbtt_FindGlyphIndex(&info, static_cast<int>(cp));
            if (index == 0 && cp != U' ') continue;  // the font lacks it; it will show as '?'
            int advance = 0, bearing = 0;
            stbtt_GetGlyphHMetrics(&info, index, &advance, &bearing);
            Glyph glyph;
            glyph.codepoint = cp;
            glyph.advanceEm = advance * emScale;
            if (cp < latin.size()) latin[cp] = static_cast<int16_t>(glyphs.size());
            glyphs.push_back(glyph);
        }
        if (glyphs.empty()) {
            why = "has none of the needed characters";
            return false;
        }
        if (kern) {
            asciiKern.assign(kKernCount * kKernCount, 0.0f);
            for (int a = 0; a < kKernCount; ++a) {
                for (int b = 0; b < kKernCount; ++b) {
                    asciiKern[static_cast<size_t>(a * kKernCount + b)] =
                        stbtt_GetCodepointKernAdvance(&info, a + kKernFirst, b + kKernFirst) *
                        emScale;
                }
            }
        }
        return true;
    }
};

}  // namespace

struct Font::Impl {
    // Regular, Bold (FontFace order), then the icon font.
    static constexpr size_t kIconFace = 2;
    std::array<Face, 3> faces;
    bool hasAtlas = false;
    FontAtlas atlas;

    // The face whose metrics and glyphs a text of `face` uses: itself when loaded, else the
    // regular face.
    const Face& TextFace(FontFace face) const {
        const Face& f = faces[static_cast<size_t>(face)];
        return f.Loaded() ? f : faces[0];
    }

    // The glyph drawn for cp in a text of `face`: icons from the icon font, characters the
    // display face lacks from the regular face, anything else missing as '?'.
    const Glyph* Find(const Face& face, char32_t cp) const {
        if (IsIcon(cp) && faces[kIconFace].Loaded()) {
            if (const Glyph* g = faces[kIconFace].Find(cp)) return g;
        }
        if (const Glyph* g = face.Find(cp)) return g;
        if (&face != &faces[0]) {
            if (const Glyph* g = faces[0].Find(cp)) return g;
        }
        return faces[0].Find(kReplacement);
    }

    float AdvanceEm(const Face& face, char32_t cp) const {
        const Glyph* g = Find(face, cp);
        return g ? g->advanceEm : kFallbackAdvanceEm;
    }

    float RunWidthEm(const Face& face, std::string_view text) const {
        float width = 0.0f;
        char32_t prev = 0;
        for (size_t i = 0; i < text.size();) {
            const char32_t cp = NextCodepoint(text, i);
            width += face.KernEm(prev, cp) + AdvanceEm(face, cp);
            prev = cp;
        }
        return width;
    }

    // Calls emit(line) for each line of the block after breaking at '\n' and, with
    // maxWidthEm > 0, at the last space that keeps the line inside the width.
    template <class Emit>
    void ForEachLine(const Face& face, std::string_view text, float maxWidthEm, Emit&& emit) const {
        size_t lineBegin = 0;
        size_t breakAt = std::string_view::npos;  // a space where the line may end
        size_t breakResume = 0;                   // first byte after that space
        float widthEm = 0.0f;
        char32_t prev = 0;
        for (size_t i = 0; i < text.size();) {
            const size_t at = i;
            const char32_t cp = NextCodepoint(text, i);
            if (cp == U'\n') {
                emit(text.substr(lineBegin, at - lineBegin));
                lineBegin = i;
                breakAt = std::string_view::npos;
                widthEm = 0.0f;
                prev = 0;
                continue;
            }
            const float step = face.KernEm(prev, cp) + AdvanceEm(face, cp);
            if (maxWidthEm > 0.0f && cp != U' ' && widthEm + step > maxWidthEm &&
                breakAt != std::string_view::npos) {
                emit(text.substr(lineBegin, breakAt - lineBegin));
                lineBegin = breakResume;
                breakAt = std::string_view::npos;
                widthEm = RunWidthEm(face, text.substr(lineBegin, i - lineBegin));
                prev = cp;
                continue;
            }
            if (cp == U' ') {
                breakAt = at;
                breakResume = i;
            }
            widthEm += step;
            prev = cp;
        }
        emit(text.substr(lineBegin));
    }

    bool Bake(std::string* error) {
        // One pack range per face and bake size; every face's glyphs share the atlas.
        std::vector<std::vector<int>> codepoints;
        std::vector<size_t> faceOf;
        for (size_t f = 0; f < faces.size(); ++f) {
            if (!faces[f].Loaded()) continue;
            std::vector<int> cps;
            for (const Glyph& g : faces[f].glyphs)
                cps.push_back(static_cast<int>(g.codepoint));
            codepoints.push_back(std::move(cps));
            faceOf.push_back(f);
        }
        std::vector<std::array<std::vector<stbtt_packedchar>, kBakeSizes.size()>> packed(
            faceOf.size());
        for (int height = 512; height <= kMaxAtlasHeight; height *= 2) {
            atlas.width = kAtlasWidth;
            atlas.height = height;
            atlas.coverage.assign(static_cast<size_t>(kAtlasWidth) * height, 0);
            stbtt_pack_context context;
            // Glyphs go below the reserved rows; the packer sees only that part of the image.
            unsigned char* glyphArea = atlas.coverage.data() + kReservedRows * kAtlasWidth;
            if (!stbtt_PackBegin(&context, glyphArea, kAtlasWidth, height - kReservedRows,
                                 kAtlasWidth, kGlyphPadding, nullptr)) {
                break;
            }
            bool ok = true;
            for (size_t k = 0; k < faceOf.size() && ok; ++k) {
                const int count = static_cast<int>(codepoints[k].size());
                std::array<stbtt_pack_range, kBakeSizes.size()> ranges{};
                for (size_t b = 0; b < kBakeSizes.size(); ++b) {
                    packed[k][b].assign(static_cast<size_t>(count), stbtt_packedchar{});
                    ranges[b].font_size = STBTT_POINT_SIZE(kBakeSizes[b]);
                    ranges[b].array_of_unicode_codepoints = codepoints[k].data();
                    ranges[b].num_chars = count;
                    ranges[b].chardata_for_range = packed[k][b].data();
                }
                ok = stbtt_PackFontRanges(&context, faces[faceOf[k]].ttf.data(), 0, ranges.data(),
                                          static_cast<int>(ranges.size())) != 0;
            }
            stbtt_PackEnd(&context);
            if (!ok) continue;  // did not fit: try a taller atlas
            const float w = static_cast<float>(atlas.width), h = static_cast<float>(height);
            for (size_t k = 0; k < faceOf.size(); ++k) {
                std::vector<Glyph>& glyphs = faces[faceOf[k]].glyphs;
                for (size_t b = 0; b < kBakeSizes.size(); ++b) {
                    for (size_t g = 0; g < glyphs.size(); ++g) {
                        const stbtt_packedchar& p = packed[k][b][g];
                        glyphs[g].baked[b] = {p.xoff,   p.yoff,
                                              p.xoff2,  p.yoff2,
                                              p.x0 / w, (p.y0 + kReservedRows) / h,
                                              p.x1 / w, (p.y1 + kReservedRows) / h};
                    }
                }
            }
            BakeReservedArea();
            hasAtlas = true;
            return true;
        }
        if (error) *error = "the glyphs do not fit in a 1024x4096 atlas";
        atlas = FontAtlas{};
        return false;
    }

    void BakeReservedArea() {
        auto& pixels = atlas.coverage;
        for (int y = 0; y < kSolidBlockSize; ++y) {
            for (int x = 0; x < kSolidBlockSize; ++x)
                pixels[y * atlas.width + x] = 255;
        }
        const float w = static_cast<float>(atlas.width), h = static_cast<float>(atlas.height);
        atlas.solidUv = {0.5f * kSolidBlockSize / w, 0.5f * kSolidBlockSize / h};
        // Smoothstep falloff from the centre: reads as a round glow at any particle size.
        const float radius = 0.5f * kDotSize;
        for (int y = 0; y < kDotSize; ++y) {
            for (int x = 0; x < kDotSize; ++x) {
                const float dx = x + 0.5f - radius, dy = y + 0.5f - radius;
                const float t =
                    std::clamp(1.0f - std::sqrt(dx * dx + dy * dy) / radius, 0.0f, 1.0f);
                pixels[y * atlas.width + kDotX + x] =
                    static_cast<uint8_t>(std::lround(255.0f * t * t * (3.0f - 2.0f * t)));
            }
        }
        atlas.dotUvRect = {kDotX / w, 0.0f, (kDotX + kDotSize) / w, kDotSize / h};
    }
};

char32_t IconCodepoint(std::string_view name) {
    for (const IconName& icon : kIcons)
        if (icon.name == name) return icon.codepoint;
    return 0;
}

std::string_view IconNames() {
    static const std::string names = [] {
        std::vector<std::string_view> sorted;
        for (const IconName& icon : kIcons)
            sorted.push_back(icon.name);
        std::sort(sorted.begin(), sorted.end());
        std::string out;
        for (std::string_view n : sorted) {
            if (!out.empty()) out += ", ";
            out += n;
        }
        return out;
    }();
    return names;
}

Font::Font() : impl_(std::make_unique<Impl>()) {}
Font::~Font() = default;
Font::Font(Font&&) noexcept = default;
Font& Font::operator=(Font&&) noexcept = default;

Font Font::Load(const std::string& path, Bake bake, std::string* error) {
    FontFiles files;
    files.regular = path;
    return Load(files, bake, error);
}

Font Font::Load(const FontFiles& files, Bake bake, std::string* error) {
    Font font;
    Impl& impl = *font.impl_;
    std::string why;
    if (!impl.faces[0].Read(files.regular, WantedCodepoints(), true, why)) {
        if (error) *error = fmt::format("font {}: {}", files.regular, why);
        return Font();
    }
    // The optional files: each failure is told once per file for the life of the process
    // (the UI, the backend and tests each load the fonts).
    const auto optional = [&](size_t slot, const std::string& path,
                              const std::vector<char32_t>& wanted, bool kern, const char* role) {
        if (path.empty()) return;
        std::string failure;
        if (impl.faces[slot].Read(path, wanted, kern, failure)) return;
        impl.faces[slot] = Face{};
        static std::vector<std::string> told;
        if (std::find(told.begin(), told.end(), path) != told.end()) return;
        told.push_back(path);
        spdlog::warn("font {}: {}; {}", path, failure, role);
    };
    optional(static_cast<size_t>(FontFace::Bold), files.bold, DisplayCodepoints(), true,
             "bold text uses the regular face");
    optional(Impl::kIconFace, files.icons, IconCodepoints(), false, "icons show as '?'");

    if (bake == Bake::MetricsAndAtlas) {
        std::string bakeWhy;
        if (!impl.Bake(&bakeWhy)) {
            // Metrics still work; only drawing text is lost.
            if (error) *error = fmt::format("font {}: {}", files.regular, bakeWhy);
        }
    }
    return font;
}

bool Font::IsLoaded() const {
    return impl_->faces[0].Loaded();
}

bool Font::HasAtlas() const {
    return impl_->hasAtlas;
}

bool Font::HasFace(FontFace face) const {
    return impl_->faces[static_cast<size_t>(face)].Loaded();
}

bool Font::HasIcons() const {
    return impl_->faces[Impl::kIconFace].Loaded();
}

float Font::LineHeight(float pixelSize, FontFace face) const {
    const Face& f = impl_->TextFace(face);
    return (f.ascentEm - f.descentEm + f.lineGapEm) * pixelSize;
}

float Font::Ascent(float pixelSize, FontFace face) const {
    return impl_->TextFace(face).ascentEm * pixelSize;
}

glm::vec2 Font::MeasureText(std::string_view text, float pixelSize, float maxWidth,
                            FontFace face) const {
    if (text.empty() || pixelSize <= 0.0f) return {0.0f, 0.0f};
    const Face& f = impl_->TextFace(face);
    float widestEm = 0.0f;
    int lines = 0;
    impl_->ForEachLine(f, text, maxWidth / pixelSize, [&](std::string_view line) {
        widestEm = std::max(widestEm, impl_->RunWidthEm(f, line));
        ++lines;
    });
    return {widestEm * pixelSize, static_cast<float>(lines) * LineHeight(pixelSize, face)};
}

void Font::LayoutText(std::string_view text, float pixelSize, glm::vec2 anchor, TextAlign align,
                      float maxWidth, bool snapToPixels, std::vector<GlyphQuad>& out,
                      FontFace face) const {
    const Impl& impl = *impl_;
    if (!impl.hasAtlas || text.empty() || pixelSize <= 0.0f) return;
    const Face& f = impl.TextFace(face);
    const size_t bake = BakeFor(pixelSize);
    const float scale = pixelSize / kBakeSizes[bake];
    const auto snap = [&](float v) { return snapToPixels ? std::round(v) : v; };
    float baseline = anchor.y + Ascent(pixelSize, face);
    impl.ForEachLine(f, text, maxWidth / pixelSize, [&](std::string_view line) {
        const float width = impl.RunWidthEm(f, line) * pixelSize;
        float pen = anchor.x;
        if (align == TextAlign::Center) pen -= 0.5f * width;
        if (align == TextAlign::Right) pen -= width;
        const float y = snap(baseline);
        char32_t prev = 0;
        for (size_t i = 0; i < line.size();) {
            const char32_t cp = NextCodepoint(line, i);
            pen += f.KernEm(prev, cp) * pixelSize;
            prev = cp;
            const Glyph* glyph = impl.Find(f, cp);
            if (!glyph) continue;
            const BakedGlyph& b = glyph->baked[bake];
            if (b.x1 > b.x0 && b.y1 > b.y0) {
                const float x = snap(pen + b.x0 * scale);
                const float top = y + b.y0 * scale;
                // Keep the glyph's own size when snapping so edges land on whole pixels.
                out.push_back({{x, top},
                               {x + (b.x1 - b.x0) * scale, top + (b.y1 - b.y0) * scale},
                               {b.u0, b.v0},
                               {b.u1, b.v1}});
            }
            pen += glyph->advanceEm * pixelSize;
        }
        baseline += LineHeight(pixelSize, face);
    });
}

const FontAtlas& Font::Atlas() const {
    return impl_->atlas;
}

}  // namespace em
