/*
 * Checks how text becomes widths, line heights and textured glyph quads, and what a font does when
 * its files are absent or are not fonts. The cases on the fixture share one font loaded with its
 * atlas and are skipped when that font did not load; the FontLoad cases load their own with chosen
 * files or bake modes. Many checks compare measuring with layout, because the two must agree on
 * line breaks, widths and fallback glyphs. Expected values are mostly relations between
 * measurements rather than fixed pixel counts, so they don't depend on one font's exact metrics.
 */
#include "platform/render/font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace em {
namespace {

// Holds one font for the whole suite, so the atlas is baked once and not again for each case.
// Cases reach it through a const reference and so leave it unchanged for one another.
class FontTest : public testing::Test {
  protected:
    // Runs before the first case. A failed load still leaves a Font object here, so font_ is never
    // null while cases run; the reason for the failure stays in error_ for SetUp to print.
    static void SetUpTestSuite() {
        font_ = new Font(Font::Load(Font::kDefaultPath, Font::Bake::MetricsAndAtlas, &error_));
    }
    static void TearDownTestSuite() {
        delete font_;
        font_ = nullptr;
    }
    // GoogleTest does not run a case's body after a skip in SetUp, so the bodies can assume a
    // loaded font without checking again.
    void SetUp() override {
        if (!font_->IsLoaded()) GTEST_SKIP() << "the game's font is not installed: " << error_;
    }
    const Font& font() const { return *font_; }

    struct Extent {
        // The bounds start inverted so that the first quad replaces all four. With no quads they
        // stay inverted: maxX is -1e9 and passes an upper limit, so a caller also needs a check
        // that fails on an empty layout.
        float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    };
    static Extent ExtentOf(const std::vector<GlyphQuad>& quads) {
        Extent e;
        for (const GlyphQuad& q : quads) {
            e.minX = std::min(e.minX, q.min.x);
            e.maxX = std::max(e.maxX, q.max.x);
            e.minY = std::min(e.minY, q.min.y);
            e.maxY = std::max(e.maxY, q.max.y);
        }
        return e;
    }

    static Font* font_;
    static std::string error_;
};

Font* FontTest::font_ = nullptr;
std::string FontTest::error_;

TEST_F(FontTest, MeasuresWidthAndLines) {
    EXPECT_EQ(font().MeasureText("", 24), glm::vec2(0.0f));
    const glm::vec2 one = font().MeasureText("Score", 20);
    EXPECT_GT(one.x, 20.0f);
    EXPECT_FLOAT_EQ(one.y, font().LineHeight(20));
    // Width scales linearly with size: doubling 20 to 40 doubles it, which would not hold if
    // advances were rounded to whole pixels at each size.
    EXPECT_NEAR(font().MeasureText("Score", 40).x, 2.0f * one.x, 1e-3f);
    EXPECT_GT(font().MeasureText("WWW", 20).x, 2.0f * font().MeasureText("iii", 20).x);

    const glm::vec2 two = font().MeasureText("Score\nLevel 10", 20);
    EXPECT_FLOAT_EQ(two.x, font().MeasureText("Level 10", 20).x);  // the widest line
    EXPECT_FLOAT_EQ(two.y, 2.0f * font().LineHeight(20));
    // A trailing newline opens a second, empty line that still counts towards the height.
    EXPECT_FLOAT_EQ(font().MeasureText("a\n", 20).y, 2.0f * font().LineHeight(20));
}

TEST_F(FontTest, KernsPairsThatNeedIt) {
    const float pair = font().MeasureText("AV", 64).x;
    // Letters measured in separate calls have no neighbour, so this sum contains no kerning. The
    // pair must come out more than a pixel narrower at size 64.
    const float apart = font().MeasureText("A", 64).x + font().MeasureText("V", 64).x;
    EXPECT_LT(pair, apart - 1.0f);
}

TEST_F(FontTest, ReadsUtf8AsCharacters) {
    // Two bytes, one glyph: a byte-wise reader would add a second (fallback) glyph.
    const float accented = font().MeasureText("caf\xC3\xA9", 30).x;
    const float plain = font().MeasureText("cafe", 30).x;
    // An extra glyph would add roughly a quarter to a four-letter word, well outside this 10%
    // tolerance.
    EXPECT_NEAR(accented, plain, 0.1f * plain);
    std::vector<GlyphQuad> quads;
    font().LayoutText("caf\xC3\xA9", 30, {0, 0}, TextAlign::Left, 0, false, quads);
    EXPECT_EQ(quads.size(), 4u);
    // Broken sequences and characters the atlas lacks still show something and never hang.
    for (const char* odd : {"\xC3",
                            "a\xFF"
                            "b",
                            "\xE2\x82", "\xF0\x9F\x98\x80"}) {
        // The inputs are a lead byte alone, an invalid byte between two letters, a three-byte
        // sequence cut after two bytes, and a complete four-byte character. The second literal is
        // split because a hex escape takes in all hex digits that follow, so the "b" would
        // otherwise become part of it.
        EXPECT_GT(font().MeasureText(odd, 20).x, 0.0f) << "for " << odd;
    }
}

TEST_F(FontTest, WrapsAtSpacesToFitAWidth) {
    const std::string text = "Collect gems to unlock the next era of mining";
    const float width = 200.0f;
    const glm::vec2 wrapped = font().MeasureText(text, 20, width);
    EXPECT_LE(wrapped.x, width);
    EXPECT_GE(wrapped.y, 3.0f * font().LineHeight(20));
    // A word longer than the width overflows rather than vanishing or splitting.
    const glm::vec2 word = font().MeasureText("Supercalifragilistic", 20, 50.0f);
    EXPECT_GT(word.x, 50.0f);
    EXPECT_FLOAT_EQ(word.y, font().LineHeight(20));
    // Layout breaks exactly where measuring does.
    std::vector<GlyphQuad> quads;
    font().LayoutText(text, 20, {0, 0}, TextAlign::Left, width, false, quads);
    const Extent e = ExtentOf(quads);
    EXPECT_LE(e.maxX, width);
    // Descenders may reach a pixel below the line box (glyph bitmaps round outwards).
    EXPECT_LE(e.maxY, wrapped.y + 1.0f);
    // The lowest ink must lie within the last measured line. If layout broke into one line fewer
    // than measuring did, the ink would end about a line higher; an empty layout fails here too.
    EXPECT_GT(e.maxY, wrapped.y - font().LineHeight(20));
}

TEST_F(FontTest, AlignsLinesAroundTheAnchor) {
    const std::string text = "Tap to play";
    const float width = font().MeasureText(text, 32).x;
    struct Case {
        TextAlign align;
        float expectedLeft;
    };
    // The anchor is x = 100. For a text 160 wide, the left edge is expected at 100, 20 and -60 for
    // left, centre and right, and the right edge 160 further on.
    for (const Case& c :
         {Case{TextAlign::Left, 100.0f}, Case{TextAlign::Center, 100.0f - width / 2},
          Case{TextAlign::Right, 100.0f - width}}) {
        std::vector<GlyphQuad> quads;
        font().LayoutText(text, 32, {100, 50}, c.align, 0, false, quads);
        // Eleven characters less two spaces. Stopping here on a mismatch keeps the extent below
        // from being taken over the wrong glyphs.
        ASSERT_EQ(quads.size(), 9u);  // spaces draw nothing
        const Extent e = ExtentOf(quads);
        // Glyph boxes sit within a few pixels of the advance box (side bearings).
        EXPECT_NEAR(e.minX, c.expectedLeft, 4.0f) << static_cast<int>(c.align);
        EXPECT_NEAR(e.maxX, c.expectedLeft + width, 4.0f) << static_cast<int>(c.align);
        // The y passed to layout is the top of the line box, not the baseline, and y grows
        // downwards.
        EXPECT_GE(e.minY, 50.0f);
        EXPECT_LE(e.maxY, 50.0f + font().LineHeight(32));
    }
}

TEST_F(FontTest, SnappedLayoutPutsGlyphEdgesOnWholePixels) {
    std::vector<GlyphQuad> quads;
    // Both coordinates of the origin are fractional, so the left edges can land on whole pixels
    // only if layout rounds them.
    font().LayoutText("Hello", 36, {10.3f, 20.6f}, TextAlign::Left, 0, true, quads);
    ASSERT_FALSE(quads.empty());
    for (const GlyphQuad& q : quads)
        EXPECT_FLOAT_EQ(q.min.x, std::round(q.min.x));
}

TEST_F(FontTest, AtlasHoldsGlyphsASolidBlockAndADot) {
    const FontAtlas& atlas = font().Atlas();
    ASSERT_TRUE(font().HasAtlas());
    ASSERT_EQ(atlas.coverage.size(), static_cast<size_t>(atlas.width) * atlas.height);
    // Maps a uv to the texel containing it by truncation: in an atlas 512 wide, u = 0.5 reads
    // column 256. Both coordinates must be below 1, since v = 1 would index a row past the end;
    // the loops below therefore stop short of uvMax.
    const auto coverageAt = [&](glm::vec2 uv) {
        const int x = static_cast<int>(uv.x * atlas.width);
        const int y = static_cast<int>(uv.y * atlas.height);
        return atlas.coverage[static_cast<size_t>(y) * atlas.width + x];
    };
    EXPECT_EQ(coverageAt(atlas.solidUv), 255);
    // The rectangle is stored as two opposite corners, (x, y) and (z, w), not as a corner and a
    // size, so averaging them gives the centre.
    const glm::vec4 dot = atlas.dotUvRect;
    EXPECT_GT(coverageAt({(dot.x + dot.z) / 2, (dot.y + dot.w) / 2}), 240);
    EXPECT_EQ(coverageAt({dot.x, dot.y}), 0);  // soft edge fades out
    for (float size : {14.0f, 30.0f, 72.0f}) {
        std::vector<GlyphQuad> quads;
        font().LayoutText("Ag", size, {0, 0}, TextAlign::Left, 0, false, quads);
        ASSERT_EQ(quads.size(), 2u);
        for (const GlyphQuad& q : quads) {
            EXPECT_GT(q.uvMax.x, q.uvMin.x);
            EXPECT_GT(q.uvMax.y, q.uvMin.y);
            EXPECT_LE(q.uvMax.x, 1.0f);
            EXPECT_LE(q.uvMax.y, 1.0f);
            // The glyph's atlas cell is not empty: something of the letter is there.
            int covered = 0;
            // Steps one texel at a time across the cell and counts those more than half covered.
            for (float u = q.uvMin.x; u < q.uvMax.x; u += 1.0f / atlas.width) {
                for (float v = q.uvMin.y; v < q.uvMax.y; v += 1.0f / atlas.height) {
                    covered += coverageAt({u, v}) > 128;
                }
            }
            EXPECT_GT(covered, 10) << "at " << size << " px";
        }
    }
}

TEST_F(FontTest, DisplayFaceAndIconsShareTheAtlas) {
    if (!font().HasFace(FontFace::Bold) || !font().HasIcons())
        GTEST_SKIP() << "the display or icon font is not installed";
    // The display face is its own design: other widths, and glyphs at other atlas cells.
    EXPECT_NE(font().MeasureText("LEVEL 12", 40, 0, FontFace::Bold).x,
              font().MeasureText("LEVEL 12", 40).x);
    std::vector<GlyphQuad> regular, bold;
    font().LayoutText("A", 40, {0, 0}, TextAlign::Left, 0, false, regular);
    font().LayoutText("A", 40, {0, 0}, TextAlign::Left, 0, false, bold, FontFace::Bold);
    ASSERT_EQ(regular.size(), 1u);
    ASSERT_EQ(bold.size(), 1u);
    // Different atlas cells show that bold was really used; a fallback to the regular face would
    // give the same uv.
    EXPECT_NE(regular[0].uvMin, bold[0].uvMin);
    // The gates' signs are baked in the display face, not drawn as the replacement '?'.
    for (const char* sign : {"\u00D7", "\u00F7"}) {
        SCOPED_TRACE(sign);
        std::vector<GlyphQuad> drawn, missing;
        font().LayoutText(sign, 40, {0, 0}, TextAlign::Left, 0, false, drawn, FontFace::Bold);
        // The replacement glyph is laid out in the same face, so equal uvs would mean the sign had
        // fallen back to it.
        font().LayoutText("?", 40, {0, 0}, TextAlign::Left, 0, false, missing, FontFace::Bold);
        ASSERT_EQ(drawn.size(), 1u);
        ASSERT_EQ(missing.size(), 1u);
        EXPECT_NE(drawn[0].uvMin, missing[0].uvMin);
    }

    // "{icon:name}" is one glyph in either face; its name is never drawn as letters.
    for (FontFace face : {FontFace::Regular, FontFace::Bold}) {
        for (const char* name : {"coin", "gem", "lock", "hand", "gear", "sound", "pause"}) {
            SCOPED_TRACE(name);
            // An unknown name is also drawn as a single glyph, the '?', so the quad count below
            // could not tell a missing icon from a real one without this check.
            ASSERT_NE(IconCodepoint(name), 0u);
            std::vector<GlyphQuad> quads;
            font().LayoutText(std::string("{icon:") + name + "}", 40, {0, 0}, TextAlign::Left, 0,
                              false, quads, face);
            ASSERT_EQ(quads.size(), 1u);
            EXPECT_GT(quads[0].max.x - quads[0].min.x, 10.0f) << "drawn at the text's size";
        }
    }
    std::vector<GlyphQuad> mixed;
    font().LayoutText("{icon:coin} 1.2K", 40, {0, 0}, TextAlign::Left, 0, false, mixed);
    EXPECT_EQ(mixed.size(), 5u);  // the icon, then "1.2K" (the space draws nothing)
    EXPECT_GT(font().MeasureText("{icon:coin} 1.2K", 40).x, font().MeasureText("1.2K", 40).x);

    // Unknown names show as '?'; a brace that opens no icon is plain text.
    struct Case {
        const char* text;
        const char* drawnAs;
    };
    const Case cases[] = {{"{icon:nope}", "?"}, {"{icon:coin", "{icon:coin"}, {"{x}", "{x}"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_FLOAT_EQ(font().MeasureText(c.text, 30).x, font().MeasureText(c.drawnAs, 30).x);
    }
}

TEST(FontLoad, MissingDisplayAndIconFilesFallBackToTheRegularFace) {
    // Only the optional faces are redirected to absent files; the regular face keeps its default
    // path.
    FontFiles files;
    files.bold = (std::filesystem::path(testing::TempDir()) / "no-bold.otf").string();
    files.icons = (std::filesystem::path(testing::TempDir()) / "no-icons.ttf").string();
    std::string error;
    const Font font = Font::Load(files, Font::Bake::MetricsAndAtlas, &error);
    // Comes before the error check because a missing regular font would also fill in the error.
    if (!font.IsLoaded()) GTEST_SKIP() << "the game's font is not installed";
    EXPECT_TRUE(error.empty()) << "the optional faces do not fail the font: " << error;
    EXPECT_FALSE(font.HasFace(FontFace::Bold));
    EXPECT_FALSE(font.HasIcons());
    EXPECT_EQ(font.MeasureText("Title", 30, 0, FontFace::Bold), font.MeasureText("Title", 30));
    EXPECT_FLOAT_EQ(font.MeasureText("{icon:coin}", 30).x, font.MeasureText("?", 30).x);
}

// A failed load returns a usable Font instead of throwing: it measures by estimate but lays out no
// quads, having no atlas to draw from.
TEST(FontLoad, MissingFileIsReportedAndStillMeasures) {
    std::string error;
    const std::string path = (std::filesystem::path(testing::TempDir()) / "no-such.ttf").string();
    const Font font = Font::Load(path, Font::Bake::MetricsAndAtlas, &error);
    EXPECT_FALSE(font.IsLoaded());
    EXPECT_FALSE(font.HasAtlas());
    EXPECT_NE(error.find(path), std::string::npos) << error;
    // Estimates keep UI layout working: longer strings are wider, lines have height.
    EXPECT_GT(font.MeasureText("abcd", 20).x, font.MeasureText("ab", 20).x);
    EXPECT_GT(font.LineHeight(20), 15.0f);
    std::vector<GlyphQuad> quads;
    font.LayoutText("abcd", 20, {0, 0}, TextAlign::Left, 0, false, quads);
    EXPECT_TRUE(quads.empty());
}

// The file exists and can be read, so the failure has to come from its contents, unlike the
// missing path above.
TEST(FontLoad, NotAFontIsReported) {
    std::string error;
    const Font font = Font::Load(EM_SOURCE_DIR "/CMakeLists.txt", Font::Bake::MetricsOnly, &error);
    EXPECT_FALSE(font.IsLoaded());
    EXPECT_NE(error.find("CMakeLists.txt"), std::string::npos) << error;
}

TEST(FontLoad, MetricsOnlyMeasuresLikeTheFullFont) {
    const Font metrics = Font::Load(Font::kDefaultPath, Font::Bake::MetricsOnly);
    const Font full = Font::Load(Font::kDefaultPath, Font::Bake::MetricsAndAtlas);
    if (!metrics.IsLoaded()) GTEST_SKIP() << "the game's font is not installed";
    EXPECT_FALSE(metrics.HasAtlas());
    // Compared for exact equality, with a wrap width of 120, so that line breaks as well as
    // advances must match between the two bake modes.
    EXPECT_EQ(metrics.MeasureText("Level 12: 3,400 gems", 18, 120),
              full.MeasureText("Level 12: 3,400 gems", 18, 120));
}

}  // namespace
}  // namespace em
