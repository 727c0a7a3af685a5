/*
 * Turns PNG files into backend images that are looked up by name. Pixels pass from DecodePng
 * through LoadFolder into Add, wait in entries_ until Upload supplies a backend, and are dropped
 * once UploadOne has handed them over; from then on Add uploads at once. Release and the
 * destructor call into that backend, so one of them must run while it still exists. Resolve is
 * static and answers from whichever library SetCurrent was given last.
 */
#include "platform/render/image_library.h"

#include <stb_image.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <set>

#include <fmt/format.h>

#include "platform/core/log.h"
#include "platform/render/render_backend.h"

namespace em {

namespace {

// Not owned. The destructor clears it only when it points to the library being destroyed, so a
// library made current later stays in place.
ImageLibrary* current = nullptr;

// Bigger than any UI picture or sprite sheet a phone game needs; a file claiming more is
// broken or not meant for this game, and decoding it would take hundreds of megabytes.
constexpr int kMaxSide = 4096;

}  // namespace

// ---------------------------------------------------------------------------------------------
// Decoding
// ---------------------------------------------------------------------------------------------

bool DecodePng(const std::filesystem::path& file, Picture& out, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = fmt::format("{}: cannot be opened", file.string());
        return false;
    }
    const std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                           std::istreambuf_iterator<char>());
    if (bytes.empty()) {
        error = fmt::format("{}: is empty", file.string());
        return false;
    }
    // PNG's signature: anything else (a JPEG renamed, a text file) is refused by name.
    static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() < 8 ||
        !std::equal(std::begin(kSignature), std::end(kSignature), bytes.begin())) {
        error = fmt::format("{}: is not a PNG file", file.string());
        return false;
    }
    int w = 0, h = 0, channels = 0;
    // stb_image takes the length as an int, so the size is capped at the largest int before the
    // cast.
    const int size = static_cast<int>(std::min<size_t>(bytes.size(), 0x7FFFFFFF));
    // Reads only the header, so the side limit below is checked before memory for the pixels is
    // allocated: 4096x4096 at 4 bytes each is already 64 MiB.
    if (!stbi_info_from_memory(bytes.data(), size, &w, &h, &channels)) {
        error = fmt::format("{}: broken PNG ({})", file.string(), stbi_failure_reason());
        return false;
    }
    if (w <= 0 || h <= 0 || w > kMaxSide || h > kMaxSide) {
        error = fmt::format("{}: {}x{} pixels; pictures are at most {}x{}", file.string(), w, h,
                            kMaxSide, kMaxSide);
        return false;
    }
    // The final 4 makes stb_image deliver RGBA whatever the file holds; `channels` still receives
    // the file's own count, so it must not be used to size the copy.
    unsigned char* pixels = stbi_load_from_memory(bytes.data(), size, &w, &h, &channels, 4);
    if (!pixels) {
        error = fmt::format("{}: broken PNG ({})", file.string(), stbi_failure_reason());
        return false;
    }
    out.width = w;
    out.height = h;
    out.rgba.assign(pixels, pixels + static_cast<size_t>(w) * h * 4);
    stbi_image_free(pixels);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Library
// ---------------------------------------------------------------------------------------------

ImageLibrary::~ImageLibrary() {
    Release();
    if (current == this) current = nullptr;
}

std::vector<std::string> ImageLibrary::LoadFolder(const std::filesystem::path& folder) {
    std::vector<std::string> errors;
    std::error_code ec;
    // A missing folder is not an error: nothing is loaded and the list comes back empty.
    if (!std::filesystem::is_directory(folder, ec)) return errors;
    // Sorted, so the order of messages and uploads does not depend on the file system.
    std::vector<std::filesystem::path> files;
    // The error_code overloads keep the walk from throwing. A failure ends the loop and is
    // reported below, and the files found up to then are still loaded.
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (it->is_regular_file(ec) && it->path().extension() == ".png")
            files.push_back(it->path());
    }
    if (ec) errors.push_back(fmt::format("{}: cannot be read ({})", folder.string(), ec.message()));
    std::sort(files.begin(), files.end());
    for (const std::filesystem::path& file : files) {
        Picture picture;
        std::string error;
        if (!DecodePng(file, picture, error)) {
            errors.push_back(std::move(error));
            continue;
        }
        // The name is the path below the folder without its extension, with forward slashes on
        // every platform: ui/coin.png becomes "ui/coin".
        std::filesystem::path name = file.lexically_relative(folder);
        name.replace_extension();
        Add(name.generic_string(), std::move(picture));
    }
    return errors;
}

void ImageLibrary::Add(std::string name, Picture picture) {
    Entry& entry = entries_[std::move(name)];
    // Adding a name again replaces its picture. The old image has to go before the id is
    // overwritten, and ids handed out earlier for this name are no longer valid.
    if (backend_ && entry.id.IsValid()) backend_->DestroyImage(entry.id);
    // Kept apart from the picture because UploadOne empties that, while Size must go on answering.
    entry.size = {picture.width, picture.height};
    entry.picture = std::move(picture);
    entry.id = {};
    if (backend_) UploadOne(entry);
}

void ImageLibrary::Upload(RenderBackend& backend) {
    // Ids belong to the backend that created them, so they are destroyed there before another one
    // takes over. Calling again with the same backend uploads only entries that have no image yet.
    if (backend_ && backend_ != &backend) Release();
    backend_ = &backend;
    for (auto& [name, entry] : entries_)
        if (!entry.id.IsValid()) UploadOne(entry);
}

void ImageLibrary::UploadOne(Entry& entry) {
    entry.id = backend_->CreateImage(entry.picture.width, entry.picture.height, entry.picture.rgba);
    entry.picture = Picture{};  // the backend keeps its own copy
}

void ImageLibrary::Release() {
    if (!backend_) return;
    for (auto& [name, entry] : entries_) {
        if (entry.id.IsValid()) backend_->DestroyImage(entry.id);
        entry.id = {};
    }
    // Makes a second Release do nothing and lets Add store pictures without uploading.
    backend_ = nullptr;
}

// An invalid id means either an unknown name or a picture not uploaded yet; Size tells them apart
// for pictures that aren't empty.
ImageId ImageLibrary::Find(std::string_view name) const {
    const auto it = entries_.find(name);
    return it != entries_.end() ? it->second.id : ImageId{};
}

glm::ivec2 ImageLibrary::Size(std::string_view name) const {
    const auto it = entries_.find(name);
    return it != entries_.end() ? it->second.size : glm::ivec2(0);
}

void ImageLibrary::SetCurrent(ImageLibrary* library) {
    current = library;
}

ImageLibrary* ImageLibrary::Current() {
    return current;
}

ImageId ImageLibrary::Resolve(std::string_view name) {
    if (!current || name.empty()) return {};
    const auto it = current->entries_.find(name);
    if (it != current->entries_.end()) return it->second.id;
    // Shared by all libraries for the life of the process, so a name drawn every frame is logged
    // once. std::less<> lets find take the string_view without building a string.
    static std::set<std::string, std::less<>> told;
    if (told.find(name) == told.end()) {
        told.emplace(name);
        Log::Warning(
            fmt::format("no picture '{}' under content/images; drawn as a plain "
                        "rectangle",
                        name));
    }
    return {};
}

}  // namespace em
