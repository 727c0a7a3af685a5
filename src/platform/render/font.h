#pragma once
// The game's fonts: exact metrics for laying out UI text (no GPU needed, so headless runs lay
// out exactly as windowed ones) and, on request, one baked coverage atlas a GPU backend
// uploads. A Font holds two faces (the body text and a heavy display face for titles and big
// numbers, FontFace) and an icon font whose glyphs every face shares; all of them share one
// atlas, so text of every face and icons batch together.
//
// Sizes are em sizes in pixels, as a CSS font-size: a line of DejaVu Sans is about 1.16 em.
// Layout space is pixels with y down, like the UI. Text is UTF-8; characters the atlas does
// not hold show as '?'. "{icon:name}" in a text stands for one icon glyph (IconCodepoint lists
// the names); an unknown name shows as '?'.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "platform/render/render_types.h"

namespace em {

/// One glyph to draw: a rectangle in layout pixels and the part of the atlas it shows.
struct GlyphQuad {
    /// Top-left corner, pixels, y down.
    glm::vec2 min;
    /// Bottom-right corner, pixels, y down.
    glm::vec2 max;
    /// Atlas coordinates (0..1, v down) at min.
    glm::vec2 uvMin;
    /// Atlas coordinates at max.
    glm::vec2 uvMax;
};

/// Single-channel coverage image holding every glyph at three sizes (small, medium and large
/// text), a solid block so untextured quads can share the atlas, and a soft round dot for
/// particles.
struct FontAtlas {
    /// Pixels across.
    int width = 0;
    /// Pixels down.
    int height = 0;
    /// width * height coverage values, row 0 at the top; 255 is fully covered.
    std::vector<uint8_t> coverage;
    /// A point inside the solid block (0..1 atlas coordinates).
    glm::vec2 solidUv{0.0f};
    /// The soft dot: (u0, v0, u1, v1).
    glm::vec4 dotUvRect{0.0f};
};

/// The font files a Font reads. Only `regular` is required: without the display face bold
/// text is set in the regular one, without the icon font icons show as '?'.
struct FontFiles {
    /// Body text (package fonts-dejavu-core).
    std::string regular = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    /// Titles and big numbers (package fonts-league-spartan).
    std::string bold = "/usr/share/fonts/opentype/league-spartan/LeagueSpartan-Bold.otf";
    /// UI icons (package fonts-fork-awesome).
    std::string icons = "/usr/share/fonts/truetype/fork-awesome/forkawesome-webfont.ttf";
};

/// The codepoint of a named UI icon ("coin", "gem", "lock", "hand", "gear", "sound", "mute",
/// "pause", "play", ...), or 0 for an unknown name.
char32_t IconCodepoint(std::string_view name);
/// Every icon name, comma-separated, for messages and docs.
std::string_view IconNames();

/// A loaded font. Move-only; a default-constructed Font is "not loaded": it measures with a
/// plausible fixed advance so layouts stay usable, and lays out no glyphs.
class Font {
  public:
    /// The font the game ships with (package fonts-dejavu-core).
    static constexpr const char* kDefaultPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

    /// What Load prepares: metrics alone are enough to lay out UI without a GPU.
    enum class Bake : uint8_t { MetricsOnly, MetricsAndAtlas };

    /// Reads the faces. On failure of the regular face returns a not-loaded Font and, if error
    /// is given, a message naming the file and what went wrong; a missing display face or
    /// icon font is logged once per file and the font works without it.
    static Font Load(const FontFiles& files, Bake bake, std::string* error = nullptr);
    /// Load with `path` as the regular face and the default display and icon files.
    static Font Load(const std::string& path, Bake bake, std::string* error = nullptr);

    /// A not-loaded font.
    Font();
    /// Frees the font data and atlas.
    ~Font();
    /// Takes over another font; the moved-from font may only be destroyed or assigned to.
    Font(Font&&) noexcept;
    /// Takes over another font, freeing this one's data.
    Font& operator=(Font&&) noexcept;

    /// True when a font file was read.
    bool IsLoaded() const;
    /// True when Atlas() holds glyphs.
    bool HasAtlas() const;
    /// True when that face's own file was read (Bold falls back to Regular otherwise).
    bool HasFace(FontFace face) const;
    /// True when the icon font was read.
    bool HasIcons() const;

    /// Distance between baselines of consecutive lines, pixels, at an em size in pixels.
    float LineHeight(float pixelSize, FontFace face = FontFace::Regular) const;
    /// Distance from the top of a line to its baseline, pixels.
    float Ascent(float pixelSize, FontFace face = FontFace::Regular) const;

    /// Width and height in pixels of the laid-out block: the widest line, and line count times
    /// LineHeight. maxWidth > 0 breaks lines at spaces to fit; a word wider than that
    /// overflows. '\n' starts a new line; the empty string measures (0, 0).
    glm::vec2 MeasureText(std::string_view text, float pixelSize, float maxWidth = 0.0f,
                          FontFace face = FontFace::Regular) const;

    /// Appends one quad per visible glyph. anchor.y is the top of the first line; anchor.x is
    /// where each line starts (Left), is centred (Center) or ends (Right). snapToPixels puts
    /// baselines and glyph edges on whole pixels, which keeps UI text crisp at 1:1 scale.
    void LayoutText(std::string_view text, float pixelSize, glm::vec2 anchor, TextAlign align,
                    float maxWidth, bool snapToPixels, std::vector<GlyphQuad>& out,
                    FontFace face = FontFace::Regular) const;

    /// The baked atlas; empty unless loaded with Bake::MetricsAndAtlas.
    const FontAtlas& Atlas() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;  // stb_truetype state stays out of this header
};

}  // namespace em
