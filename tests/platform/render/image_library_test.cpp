/*
 * Checks the picture library from disk to draw call. Each fixture case writes small PNGs into a
 * temporary folder, loads them, and looks pictures up by their path below that folder without the
 * extension. Loading gives sizes and error texts, while ids become valid only after an upload to a
 * backend, here a null one. The last case loads the pictures in the source tree instead.
 */
#include "platform/render/image_library.h"

#include <gtest/gtest.h>

#include <stb_image_write.h>

#include <filesystem>
#include <fstream>

#include "common/temp_folder.h"
#include "platform/core/log.h"
#include "platform/render/null_render_backend.h"
#include "platform/render/render_frame.h"
#include "platform/ui/image.h"

namespace em {
namespace {

namespace fs = std::filesystem;

// A content/images folder of its own, removed afterwards.
class ImageLibraryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The case name is part of the path, so cases running at the same time don't delete each
        // other's files.
        folder = test::TempPath(
            "em-images-" +
            std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Leftovers of a run that died before TearDown would otherwise be loaded too and upset the
        // counts.
        fs::remove_all(folder);
        fs::create_directories(folder / "ui");
    }
    void TearDown() override { fs::remove_all(folder); }

    // A w x h PNG whose every pixel is `rgba`.
    void WritePng(const fs::path& file, int w, int h, std::array<uint8_t, 4> rgba) {
        std::vector<uint8_t> pixels;
        for (int i = 0; i < w * h; ++i)
            pixels.insert(pixels.end(), rgba.begin(), rgba.end());
        // The last argument is the row stride in bytes: 4 per pixel, so 32 for a picture 8 wide. A
        // failed ASSERT here leaves only this helper; the calling test carries on.
        ASSERT_TRUE(stbi_write_png(file.string().c_str(), w, h, 4, pixels.data(), w * 4));
    }
    void WriteBytes(const fs::path& file, const std::string& bytes) {
        std::ofstream(file, std::ios::binary) << bytes;
    }

    fs::path folder;
};

TEST_F(ImageLibraryTest, ReadsPicturesByPathAndReportsBrokenOnesByName) {
    WritePng(folder / "ui" / "panel.png", 8, 4, {255, 0, 0, 255});
    WritePng(folder / "glow.png", 2, 2, {0, 0, 255, 128});
    WriteBytes(folder / "notes.txt", "not a picture, not read");
    WriteBytes(folder / "ui" / "fake.png", "GIF89a this is no PNG");
    // A real PNG cut off after its header: the signature passes, the data does not.
    {
        std::ifstream in(folder / "glow.png", std::ios::binary);
        const std::string whole((std::istreambuf_iterator<char>(in)), {});
        // The signature takes 8 bytes and the header chunk 25, so 40 bytes end 7 bytes into the
        // next chunk, before any pixel data.
        WriteBytes(folder / "ui" / "cut.png", whole.substr(0, 40));
    }

    ImageLibrary library;
    const std::vector<std::string> errors = library.LoadFolder(folder);
    ASSERT_EQ(errors.size(), 2u);
    // Checking by index relies on errors coming in path order: cut before fake, although fake was
    // written first.
    EXPECT_NE(errors[0].find("cut.png: broken PNG"), std::string::npos) << errors[0];
    EXPECT_NE(errors[1].find("fake.png: is not a PNG file"), std::string::npos) << errors[1];
    EXPECT_EQ(library.Count(), 2u) << "the good pictures are kept";
    EXPECT_EQ(library.Size("ui/panel"), glm::ivec2(8, 4));
    EXPECT_EQ(library.Size("glow"), glm::ivec2(2, 2));
    EXPECT_FALSE(library.Find("ui/panel").IsValid()) << "not uploaded yet";

    ImageLibrary none;
    EXPECT_TRUE(none.LoadFolder(folder / "no-such-folder").empty()) << "no pictures is fine";
}

TEST_F(ImageLibraryTest, UploadedPicturesAreDrawnByImagesThatNameThem) {
    WritePng(folder / "ui" / "panel.png", 4, 4, {255, 255, 255, 255});
    // Declared before the library so that it is destroyed after it: Add below uploads without
    // being handed a backend.
    NullRenderBackend backend;
    ImageLibrary library;
    ASSERT_TRUE(library.LoadFolder(folder).empty());
    library.Upload(backend);
    const ImageId panel = library.Find("ui/panel");
    ASSERT_TRUE(panel.IsValid());

    ImageLibrary::SetCurrent(&library);
    LogCapture log;
    EXPECT_EQ(ImageLibrary::Resolve("ui/panel"), panel);
    EXPECT_FALSE(ImageLibrary::Resolve("ui/missing").IsValid());
    EXPECT_FALSE(ImageLibrary::Resolve("ui/missing").IsValid());
    EXPECT_EQ(log.Count(LogLevel::Warning), 1u) << "an unknown name is told once";

    // An Image naming the picture draws it; one given an id by code keeps that id.
    Image named;
    named.sprite = "ui/panel";
    Image coded;
    coded.sprite = "ui/panel";
    coded.image = ImageId{999};
    RenderFrame frame;
    UiDrawContext context;
    context.placement.rect = {0, 0, 10, 10};
    context.screenHeight = 100;
    named.AppendDraw(frame, context);
    coded.AppendDraw(frame, context);
    // One entry per AppendDraw call, in call order, so index 0 is `named` and index 1 is `coded`.
    ASSERT_EQ(frame.ui.size(), 2u);
    EXPECT_EQ(frame.ui[0].image, panel);
    EXPECT_EQ(frame.ui[1].image, ImageId{999});

    // A picture added after the upload is uploaded at once.
    library.Add("fx/dot", Picture{1, 1, {255, 255, 255, 255}});
    EXPECT_TRUE(library.Find("fx/dot").IsValid());
    library.Release();
    EXPECT_FALSE(library.Find("ui/panel").IsValid());
    // The current library is shared by the whole process, and this one is a local about to be
    // destroyed.
    ImageLibrary::SetCurrent(nullptr);
}

TEST(ShippedImages, AllDecode) {
    ImageLibrary library;
    EXPECT_TRUE(library.LoadFolder(EM_SOURCE_DIR "/content/images").empty());
    // A missing folder gives no errors either, so this proves that pictures were really found.
    EXPECT_GT(library.Size("ui/panel").x, 0);
}

}  // namespace
}  // namespace em
