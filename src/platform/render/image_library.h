#pragma once
// ImageLibrary: the game's pictures, read from PNG files under content/images/ and named by
// their path there without the extension ("icons/coin" for content/images/icons/coin.png).
// UI images (Image::sprite) and world sprites (SpriteRenderer::sprite) name them; they find
// their picture through the current library when they draw.
//
// Reading decodes every file (so a broken picture stops the start like broken content) and
// keeps the pixels until Upload hands them to a render backend; headless runs upload to the
// null backend, which checks the sizes and hands out ids the same way.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/vec2.hpp>

#include "platform/render/render_types.h"

namespace em {

class RenderBackend;

/// One decoded picture: RGBA8, row 0 at the top.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;
};

/// Decodes a PNG file into RGBA8. False, with a message naming the file and the reason in
/// `error`, for a missing, unreadable or broken file.
bool DecodePng(const std::filesystem::path& file, Picture& out, std::string& error);

class ImageLibrary {
  public:
    ImageLibrary() = default;
    /// Frees the uploaded images (if their backend is still set) and stops being current.
    ~ImageLibrary();
    ImageLibrary(const ImageLibrary&) = delete;
    ImageLibrary& operator=(const ImageLibrary&) = delete;

    /// Reads every .png under `folder` (recursively). A missing folder is no error (a game
    /// may have no pictures). Returns one message per broken file; the good ones are kept.
    std::vector<std::string> LoadFolder(const std::filesystem::path& folder);
    /// Adds one picture under `name`, replacing one of that name (tests, generated pictures).
    void Add(std::string name, Picture picture);

    /// Creates every picture on `backend` (not owned; must outlive this library or be let go
    /// with Release first). Pictures added later are uploaded when they are added. The pixels
    /// are dropped once uploaded.
    void Upload(RenderBackend& backend);
    /// Destroys the uploaded images and forgets the backend.
    void Release();

    /// The uploaded image of that name; ImageId{} when unknown or not uploaded.
    ImageId Find(std::string_view name) const;
    /// Pixel size of the picture of that name; (0, 0) when unknown.
    glm::ivec2 Size(std::string_view name) const;
    /// Number of pictures.
    size_t Count() const { return entries_.size(); }

    /// Makes this the library Image and SpriteRenderer look names up in (nullptr: none).
    static void SetCurrent(ImageLibrary* library);
    /// The current library, or nullptr.
    static ImageLibrary* Current();
    /// The current library's image of that name; an unknown name is logged once per name
    /// while a library is current and reads as ImageId{}.
    static ImageId Resolve(std::string_view name);

  private:
    struct Entry {
        Picture picture;  // emptied once uploaded
        glm::ivec2 size{0};
        ImageId id;
    };
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    void UploadOne(Entry& entry);

    std::unordered_map<std::string, Entry, Hash, std::equal_to<>> entries_;
    RenderBackend* backend_ = nullptr;
};

}  // namespace em
