#include "platform/render/font.h"

#include <stb_truetype.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <utility>

#include <fmt/format.h>

namespace em {
namespace {

// Text uses the smallest bake at least its size, so UI text from 14 to 64 px is drawn at
// 0.55x to 1x of a bake (crisp with linear filtering and a mip level), and sizes up to 72 px
// are magnified by at most 1.125x. One bake at 64 px would draw 14 px text at 0.22x: blurry.
constexpr std::array<float, 3> kBakeSizes = {20.0f, 36.0f, 64.0f};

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

}  // namespace

struct Font::Impl {
    std::vector<unsigned char> ttf;  // stbtt_fontinfo points into this; never resized
    stbtt_fontinfo info{};
    float ascentEm = kFallbackAscentEm;
    float descentEm = kFallbackDescentEm;
    float lineGapEm = 0.0f;
    std::vector<Glyph> glyphs;                    // sorted by codepoint
    std::array<int16_t, 256> latin = NoGlyphs();  // codepoint -> glyph index or -1
    std::vector<float> asciiKern;                 // kKernCount^2 pair adjustments, em
    int replacement = -1;
    bool hasAtlas = false;
    FontAtlas atlas;

    int Find(char32_t cp) const {
        if (cp < latin.size()) {
            const int index = latin[cp];
            return index >= 0 ? index : replacement;
        }
        const auto it =
            std::lower_bound(glyphs.begin(), glyphs.end(), cp,
                             [](const Glyph& g, char32_t value) { return g.codepoint < value; });
        if (it != glyphs.end() && it->codepoint == cp) {
            return static_cast<int>(it - glyphs.begin());
        }
        return replacement;
    }

    float AdvanceEm(char32_t cp) const {
        const int index = Find(cp);
        return index >= 0 ? glyphs[index].advanceEm : kFallbackAdvanceEm;
    }

    float KernEm(char32_t a, char32_t b) const {
        if (asciiKern.empty()) return 0.0f;
        const auto ia = static_cast<int>(a) - kKernFirst, ib = static_cast<int>(b) - kKernFirst;
        if (ia < 0 || ib < 0 || ia >= kKernCount || ib >= kKernCount) return 0.0f;
        return asciiKern[static_cast<size_t>(ia * kKernCount + ib)];
    }

    float RunWidthEm(std::string_view text) const {
        float width = 0.0f;
        char32_t prev = 0;
        for (size_t i = 0; i < text.size();) {
            const char32_t cp = DecodeUtf8(text, i);
            width += KernEm(prev, cp) + AdvanceEm(cp);
            prev = cp;
        }
        return width;
    }

    // Calls emit(line) for each line of the block after breaking at '\n' and, with
    // maxWidthEm > 0, at the last space that keeps the line inside the width.
    template <class Emit>
    void ForEachLine(std::string_view text, float maxWidthEm, Emit&& emit) const {
        size_t lineBegin = 0;
        size_t breakAt = std::string_view::npos;  // a space where the line may end
        size_t breakResume = 0;                   // first byte after that space
        float widthEm = 0.0f;
        char32_t prev = 0;
        for (size_t i = 0; i < text.size();) {
            const size_t at = i;
            const char32_t cp = DecodeUtf8(text, i);
            if (cp == U'\n') {
                emit(text.substr(lineBegin, at - lineBegin));
                lineBegin = i;
                breakAt = std::string_view::npos;
                widthEm = 0.0f;
                prev = 0;
                continue;
            }
            const float step = KernEm(prev, cp) + AdvanceEm(cp);
            if (maxWidthEm > 0.0f && cp != U' ' && widthEm + step > maxWidthEm &&
                breakAt != std::string_view::npos) {
                emit(text.substr(lineBegin, breakAt - lineBegin));
                lineBegin = breakResume;
                breakAt = std::string_view::npos;
                widthEm = RunWidthEm(text.substr(lineBegin, i - lineBegin));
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
        std::vector<int> codepoints;
        for (const Glyph& g : glyphs)
            codepoints.push_back(static_cast<int>(g.codepoint));
        const int count = static_cast<int>(codepoints.size());
        std::array<std::vector<stbtt_packedchar>, kBakeSizes.size()> packed;
        for (int height = 512; height <= kMaxAtlasHeight; height *= 2) {
            atlas.width = kAtlasWidth;
            atlas.height = height;
            atlas.coverage.assign(static_cast<size_t>(kAtlasWidth) * height, 0);
            std::array<stbtt_pack_range, kBakeSizes.size()> ranges{};
            for (size_t b = 0; b < kBakeSizes.size(); ++b) {
                packed[b].assign(static_cast<size_t>(count), stbtt_packedchar{});
                ranges[b].font_size = STBTT_POINT_SIZE(kBakeSizes[b]);
                ranges[b].array_of_unicode_codepoints = codepoints.data();
                ranges[b].num_chars = count;
                ranges[b].chardata_for_range = packed[b].data();
            }
            stbtt_pack_context context;
            // Glyphs go below the reserved rows; the packer sees only that part of the image.
            unsigned char* glyphArea = atlas.coverage.data() + kReservedRows * kAtlasWidth;
            if (!stbtt_PackBegin(&context, glyphArea, kAtlasWidth, height - kReservedRows,
                                 kAtlasWidth, kGlyphPadding, nullptr)) {
                break;
            }
            const int ok = stbtt_PackFontRanges(&context, ttf.data(), 0, ranges.data(),
                                                static_cast<int>(ranges.size()));
            stbtt_PackEnd(&context);
            if (!ok) continue;  // did not fit: try a taller atlas
            const float w = static_cast<float>(atlas.width), h = static_cast<float>(height);
            for (size_t b = 0; b < kBakeSizes.size(); ++b) {
                for (int g = 0; g < count; ++g) {
                    const stbtt_packedchar& p = packed[b][static_cast<size_t>(g)];
                    glyphs[static_cast<size_t>(g)].baked[b] = {
                        p.xoff,   p.yoff,
                        p.xoff2,  p.yoff2,
                        p.x0 / w, (p.y0 + kReservedRows) / h,
                        p.x1 / w, (p.y1 + kReservedRows) / h};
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

Font::Font() : impl_(std::make_unique<Impl>()) {}
Font::~Font() = default;
Font::Font(Font&&) noexcept = default;
Font& Font::operator=(Font&&) noexcept = default;

Font Font::Load(const std::string& path, Bake bake, std::string* error) {
    const auto fail = [&](const std::string& why) {
        if (error) *error = fmt::format("font {}: {}", path, why);
        return Font();
    };
    std::ifstream file(path, std::ios::binary);
    if (!file) return fail("cannot be opened");
    Font font;
    Impl& impl = *font.impl_;
    impl.ttf.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    if (impl.ttf.empty()) return fail("is empty");
    const int offset = stbtt_GetFontOffsetForIndex(impl.ttf.data(), 0);
    if (offset < 0 || !stbtt_InitFont(&impl.info, impl.ttf.data(), offset)) {
        return fail("is not a TrueType font");
    }
    const float emScale = stbtt_ScaleForMappingEmToPixels(&impl.info, 1.0f);
    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(&impl.info, &ascent, &descent, &lineGap);
    impl.ascentEm = ascent * emScale;
    impl.descentEm = descent * emScale;
    impl.lineGapEm = lineGap * emScale;

    for (char32_t cp : WantedCodepoints()) {
        const int index = stbtt_FindGlyphIndex(&impl.info, static_cast<int>(cp));
        if (index == 0 && cp != U' ') continue;  // the font lacks it; it will show as '?'
        int advance = 0, bearing = 0;
        stbtt_GetGlyphHMetrics(&impl.info, index, &advance, &bearing);
        Glyph glyph;
        glyph.codepoint = cp;
        glyph.advanceEm = advance * emScale;
        if (cp < impl.latin.size()) impl.latin[cp] = static_cast<int16_t>(impl.glyphs.size());
        impl.glyphs.push_back(glyph);
    }
    if (impl.glyphs.empty()) return fail("has none of the needed characters");
    impl.replacement = impl.latin[kReplacement];

    impl.asciiKern.assign(kKernCount * kKernCount, 0.0f);
    for (int a = 0; a < kKernCount; ++a) {
        for (int b = 0; b < kKernCount; ++b) {
            impl.asciiKern[static_cast<size_t>(a * kKernCount + b)] =
                stbtt_GetCodepointKernAdvance(&impl.info, a + kKernFirst, b + kKernFirst) * emScale;
        }
    }

    if (bake == Bake::MetricsAndAtlas) {
        std::string why;
        if (!impl.Bake(&why)) {
            // Metrics still work; only drawing text is lost.
            if (error) *error = fmt::format("font {}: {}", path, why);
        }
    }
    return font;
}

bool Font::IsLoaded() const {
    return !impl_->glyphs.empty();
}

bool Font::HasAtlas() const {
    return impl_->hasAtlas;
}

float Font::LineHeight(float pixelSize) const {
    return (impl_->ascentEm - impl_->descentEm + impl_->lineGapEm) * pixelSize;
}

float Font::Ascent(float pixelSize) const {
    return impl_->ascentEm * pixelSize;
}

glm::vec2 Font::MeasureText(std::string_view text, float pixelSize, float maxWidth) const {
    if (text.empty() || pixelSize <= 0.0f) return {0.0f, 0.0f};
    float widestEm = 0.0f;
    int lines = 0;
    impl_->ForEachLine(text, maxWidth / pixelSize, [&](std::string_view line) {
        widestEm = std::max(widestEm, impl_->RunWidthEm(line));
        ++lines;
    });
    return {widestEm * pixelSize, static_cast<float>(lines) * LineHeight(pixelSize)};
}

void Font::LayoutText(std::string_view text, float pixelSize, glm::vec2 anchor, TextAlign align,
                      float maxWidth, bool snapToPixels, std::vector<GlyphQuad>& out) const {
    const Impl& impl = *impl_;
    if (!impl.hasAtlas || text.empty() || pixelSize <= 0.0f) return;
    const size_t bake = BakeFor(pixelSize);
    const float scale = pixelSize / kBakeSizes[bake];
    const auto snap = [&](float v) { return snapToPixels ? std::round(v) : v; };
    float baseline = anchor.y + Ascent(pixelSize);
    impl.ForEachLine(text, maxWidth / pixelSize, [&](std::string_view line) {
        const float width = impl.RunWidthEm(line) * pixelSize;
        float pen = anchor.x;
        if (align == TextAlign::Center) pen -= 0.5f * width;
        if (align == TextAlign::Right) pen -= width;
        const float y = snap(baseline);
        char32_t prev = 0;
        for (size_t i = 0; i < line.size();) {
            const char32_t cp = DecodeUtf8(line, i);
            pen += impl.KernEm(prev, cp) * pixelSize;
            prev = cp;
            const int index = impl.Find(cp);
            if (index < 0) continue;
            const Glyph& glyph = impl.glyphs[static_cast<size_t>(index)];
            const BakedGlyph& b = glyph.baked[bake];
            if (b.x1 > b.x0 && b.y1 > b.y0) {
                const float x = snap(pen + b.x0 * scale);
                const float top = y + b.y0 * scale;
                // Keep the glyph's own size when snapping so edges land on whole pixels.
                out.push_back({{x, top},
                               {x + (b.x1 - b.x0) * scale, top + (b.y1 - b.y0) * scale},
                               {b.u0, b.v0},
                               {b.u1, b.v1}});
            }
            pen += glyph.advanceEm * pixelSize;
        }
        baseline += LineHeight(pixelSize);
    });
}

const FontAtlas& Font::Atlas() const {
    return impl_->atlas;
}

}  // namespace em
