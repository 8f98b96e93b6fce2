// Pictures larger than the game could use are refused from their header, before anything is
// decoded: a 20000 x 20000 picture takes under a hundred kilobytes on the disk and gigabytes in
// memory. Every loader gives one line naming the file, and the stand-in (nothing drawn, or the
// circuit refused) takes its place.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <SFML/Graphics/Image.hpp>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "audiotestsupport.h"
#include "course_fixture.h"
#include "entities/effectcoin.h"
#include "entities/wallobject.h"
#include "gui/picturefile.h"
#include "hugepicture.h"
#include "map/imageutils.h"
#include "map/map.h"

namespace {

namespace fs = std::filesystem;

class PictureLimits : public ::testing::Test {
   protected:
    void SetUp() override { dir = audiotest::makeTempDir("picture-limits"); }
    void TearDown() override { fs::remove_all(dir); }

    fs::path dir;
};

TEST_F(PictureLimits, TheSizeIsReadFromThePngHeaderAlone) {
    const std::string huge = (dir / "huge.png").string();
    ASSERT_TRUE(hugepicture::write(huge, 20000, 19000));
    EXPECT_LT(fs::file_size(huge), 200u * 1024u) << "small on the disk";
    std::ifstream in(huge, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(PictureFile::pngSize(bytes), sf::Vector2u(20000, 19000));
    EXPECT_EQ(PictureFile::pngSize(bytes.substr(0, 23)), std::nullopt) << "cut inside the header";
    EXPECT_EQ(PictureFile::pngSize("GIF89a" + bytes.substr(6)), std::nullopt);
    std::string wrongChunk = bytes;
    wrongChunk.replace(12, 4, "IDAT");
    EXPECT_EQ(PictureFile::pngSize(wrongChunk), std::nullopt);
}

TEST_F(PictureLimits, EveryLoaderRefusesAPictureLargerThanTheGameCanUse) {
    const std::string huge = (dir / "huge.png").string();
    ASSERT_TRUE(hugepicture::write(huge, 20000, 20000));
    const std::string tooWide = (dir / "wide.png").string();
    ASSERT_TRUE(hugepicture::write(tooWide, PictureFile::LARGEST_SIDE + 1, 1));
    const std::string pipe = (dir / "pipe.png").string();
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const struct {
        const char* what;
        std::string file;
        std::string reason;
    } pictures[] = {
        {"20000 x 20000", huge, "is 20000 x 20000 pixels, more than the 2048 x 2048 the game can use"},
        {"one pixel too wide", tooWide, "is 2049 x 1 pixels, more than the 2048 x 2048"},
        {"a named pipe", pipe, "is not a regular file"},
    };
    const struct {
        const char* what;
        std::string message;  // the line starts so, then the file and the reason
        std::function<bool(const std::string&)> load;  // true when nothing was taken
    } loaders[] = {
        {"menu and HUD pictures", "ERROR: Can't load picture '",
         [](const std::string& file) {
             sf::Image image;
             return !PictureFile::loadImage(image, file) && image.getSize() == sf::Vector2u(0, 0);
         }},
        {"course objects", "ERROR: Can't load image '",
         [](const std::string& file) {
             sf::Image image;
             return !ImageUtils::loadQuietly(image, file) && image.getSize() == sf::Vector2u(0, 0);
         }},
        {"the coin", "ERROR: Can't load image '",
         [](const std::string& file) {
             // As a program that never drew: a coin loaded by an earlier test is no answer.
             for (LazyTexture& frame : EffectCoin::assetTextures) frame.reset();
             EffectCoin::loadAssets(file, {0, 0, 16, 16}, {16, 0, 16, 16}, {32, 0, 16, 16});
             const bool nothingTaken = EffectCoin::assetTextures[0].getSize() == sf::Vector2u(0, 0);
             for (LazyTexture& frame : EffectCoin::assetTextures) frame.reset();
             return nothingTaken;
         }},
        {"the shadow", "ERROR: Can't load image '",
         [](const std::string& file) {
             WallObject::assetShadow.reset();
             WallObject::loadAssets(file);
             const bool nothingTaken = WallObject::assetShadow.getSize() == sf::Vector2u(0, 0);
             WallObject::assetShadow.reset();
             return nothingTaken;
         }},
    };
    for (const auto& loader : loaders) {
        for (const auto& picture : pictures) {
            SCOPED_TRACE(std::string(loader.what) + ", " + picture.what);
            fixture::CerrCapture errors;
            EXPECT_TRUE(loader.load(picture.file));
            EXPECT_EQ(fixture::countLines(errors.text()), 1) << errors.text();
            EXPECT_EQ(errors.text().rfind(loader.message + picture.file + "' (it " + picture.reason, 0), 0u)
                << errors.text();
        }
    }
}

TEST_F(PictureLimits, PicturesUpToTheLimitLoad) {
    const std::string largest = (dir / "largest.png").string();
    ASSERT_TRUE(hugepicture::write(largest, PictureFile::LARGEST_SIDE, PictureFile::LARGEST_SIDE));
    fixture::CerrCapture errors;
    sf::Image image;
    EXPECT_TRUE(PictureFile::loadImage(image, largest));
    EXPECT_EQ(image.getSize(), PictureFile::LARGEST_SIZE);
    EXPECT_EQ(errors.text(), "");
}

// A course picture is the course itself: positions are fractions of its 1024 pixels, so no
// larger one is of any use, and the circuit is refused with it.
TEST_F(PictureLimits, ACoursePictureLargerThanACourseRefusesTheCircuit) {
    const std::string folder = (dir / "circuit").string();
    fixture::writeCourse(folder, fixture::PLAIN_OBJECTS, fixture::uniformLands('0'));
    ASSERT_TRUE(hugepicture::write(folder + "/base.png", 20000, 20000));
    fixture::CerrCapture errors;
    EXPECT_FALSE(Map::loadCourse(folder));
    EXPECT_EQ(errors.text(), "ERROR: Can't load image '" + folder +
                                 "/base.png' (it is 20000 x 20000 pixels, more than the 1024 x "
                                 "1024 the game can use); the circuit is not loaded\n");
    EXPECT_EQ(Map::getLoadProblem(), "base.png is broken");
}

}  // namespace
