// 16-bit pictures: copy on write, the keyed overlay, grabbing and drawing cut to the surface.
#include <gtest/gtest.h>

#include "VRK/window.h"
#include "tests/ui/uifixture.h"
#include "ui/imagebuffer.h"

namespace {

/** A picture from Canvas text at (x, y). */
ImageBuffer imageOf(const std::string& picture, int16_t x = 0, int16_t y = 0) {
    const Canvas c = Canvas::fromPicture(picture);
    ImageBuffer image(x, y, int16_t(c.width()), int16_t(c.height()));
    std::copy(c.data().begin(), c.data().end(), image.writablePixels());
    return image;
}

// The reverse of imageOf, without the position. It reads through pixels(), so looking at a shared
// picture does not separate it.
std::string pictureOf(const ImageBuffer& image) {
    Canvas c(image.width(), image.height());
    std::copy(image.pixels(), image.pixels() + image.width() * image.height(), c.pixels());
    return c.picture();
}

TEST(ImageBuffer, CopiesShareUntilOneIsWritten) {
    ImageBuffer original = imageOf("12\n34");
    EXPECT_TRUE(original.owns());
    ImageBuffer copy = original;
    EXPECT_EQ(copy.pixels(), original.pixels()) << "shared, not duplicated";
    EXPECT_FALSE(copy.owns());
    // Asking for writable pixels is what separates a shared picture: copy gets a block of its own
    // and original is left as the sole holder of the old one.
    copy.writablePixels()[0] = 9;
    EXPECT_NE(copy.pixels(), original.pixels());
    EXPECT_EQ(pictureOf(original), "12\n34");
    EXPECT_EQ(pictureOf(copy), "92\n34");
    EXPECT_TRUE(copy.owns());
    EXPECT_TRUE(original.owns()) << "the last holder owns the block again";
    ImageBuffer second = original;
    // clear() counts as a write too, so original moves off the block it shares with second.
    original.clear();
    EXPECT_EQ(pictureOf(second), "12\n34") << "writing the first leaves the copy alone";
    EXPECT_EQ(pictureOf(original), "..\n..");
}

TEST(ImageBuffer, OverlaySkipsTheColourKeyAndCopyFromDoesNot) {
    const ImageBuffer top = imageOf("7.7\n777\n5.5");  // key 7, its first pixel
    ImageBuffer base = imageOf("1111\n2222");
    // In row 0 only the middle pixel differs from the key 7, so its 0 is written as a colour and
    // 1111 becomes 1.11. Row 1 is all key, and row 2 has no counterpart in base.
    base.overlay(top);
    EXPECT_EQ(pictureOf(base), "1.11\n2222") << "only the common 3 x 2 block, key pixels skipped";
    ImageBuffer plain = imageOf("1111\n2222");
    plain.copyFrom(top);
    EXPECT_EQ(pictureOf(plain), "7.71\n7772");
}

TEST(ImageBuffer, NegativeSizesGiveAnEmptyPicture) {
    ImageBuffer empty(0, 0, -3, 4);
    EXPECT_EQ(empty.width(), 0);
    EXPECT_EQ(empty.pixels(), nullptr);
    empty.clear();
    EXPECT_EQ(empty.getRect().right, 0);
}

class ImageBufferOnWindow : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        fWindow = windowCreate(0, 0, 5, 3, 0, 0);
        ASSERT_GT(fWindow, 0);
        std::fill_n(windowGetBuffer(fWindow), 15, Pixel(0));
        fTarget = DrawTarget{0, 0, 5, 3, 5, fWindow, windowGetBuffer(fWindow)};
    }
    int32_t fWindow = 0;
    DrawTarget fTarget;
};

TEST_F(ImageBufferOnWindow, DrawingAndGrabbingAreCutToTheWindow) {
    const ImageBuffer image = imageOf("123\n456", 3, 2);
    image.draw(fTarget);
    // The first drawing, at the picture's own (3, 2), leaves 12 in the last row; this one leaves
    // 56 in the first. The rest falls outside.
    image.drawAt(fTarget, -1, -1);
    EXPECT_EQ(windowPicture(fWindow, 0, 0, 5, 3),
              "56...\n"
              ".....\n"
              "...12");
    ImageBuffer grabbed(4, 1, 3, 3);
    // The grab asks for columns 4 to 6 of rows 1 to 3, but the window ends at column 4 and row 2.
    // Clearing first gives the pixels it cannot fill a known value.
    grabbed.clear();
    grabbed.grab(fTarget);
    EXPECT_EQ(pictureOf(grabbed), "...\n2..\n...") << "pixels beyond the window stay as they were";
}

TEST_F(ImageBufferOnWindow, DrawPartPlacesTheSubRectangle) {
    const ImageBuffer image = imageOf("123\n456", 1, 0);
    // The part keeps its place within the picture: its corner (1, 1) plus the picture's (1, 0)
    // gives (2, 1).
    image.drawPart(fTarget, Rect{1, 1, 3, 2});
    EXPECT_EQ(windowPicture(fWindow, 0, 0, 5, 3),
              ".....\n"
              "..56.\n"
              ".....");
}

TEST_F(ImageBufferOnWindow, APictureResourceLoadsAtItsOwnOffsetWhenAsked) {
    addImage(kPictureA, "12\n34", 3, 1);
    openResources();
    ImageBuffer image;
    // -1 asks for the resource's own offset on that axis alone: x becomes 3, while the given 5
    // replaces the stored y of 1.
    ASSERT_TRUE(image.loadResource(kPictureA, -1, 5));
    EXPECT_EQ(image.x(), 3);
    EXPECT_EQ(image.y(), 5);
    EXPECT_EQ(pictureOf(image), "12\n34");
    EXPECT_FALSE(image.loadResource(-1, 0, 0));
    EXPECT_FALSE(image.loadResource(kPictureB, 0, 0)) << "absent";
}

}  // namespace
