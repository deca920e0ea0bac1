#include <QMargins>
#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>
#include <gtest/gtest.h>
#include <vector>

#include "toolkit/x11_window.h"

namespace {

using toolkit::DevicePixels;

// The scales desktops set, by Xft.dpi or QT_SCALE_FACTOR.
const std::vector<double> kRatios = {1.0, 1.25, 1.5, 1.75, 2.0};

// The game's own sizes (the main window with its menu bar, the smallest
// outer size, the About screen, the splash, a one-pixel line) and a few that
// fall mid-pixel at every fractional ratio.
const std::vector<QSize> kSizes = {{742, 475}, {750, 500}, {370, 119}, {169, 49}, {1, 1}, {0, 0}, {743, 455}, {3, 7}};
// Places of a window on the screen and beside it.
const std::vector<QPoint> kPlaces = {{0, 0}, {905, 550}, {269, 150}, {1, 3}, {-5, -9}, {1279, 1023}};
// Frames as managers draw them, and the game's 8 by 46 guess.
const std::vector<QMargins> kMargins = {{1, 23, 1, 4}, {4, 29, 4, 4}, {0, 0, 8, 25}, {0, 0, 0, 0}, {5, 5, 5, 5}};

TEST(DevicePixelsTest, LogicalToDeviceAndBackIsExact)
{
    for (const double ratio : kRatios) {
        const DevicePixels pixels(ratio);
        for (const QSize size : kSizes)
            EXPECT_EQ(pixels.toLogical(pixels.toDevice(size)), size) << ratio << " " << size.width();
        for (const QPoint place : kPlaces)
            EXPECT_EQ(pixels.toLogical(pixels.toDevice(place)), place) << ratio << " " << place.x();
        for (const QMargins& margins : kMargins)
            EXPECT_EQ(pixels.toLogical(pixels.toDevice(margins)), margins) << ratio << " " << margins.top();
        for (const QSize size : kSizes) {
            for (const QPoint place : kPlaces) {
                const QRect rect(place, size);
                EXPECT_EQ(pixels.toLogical(pixels.toDevice(rect)), rect) << ratio;
            }
        }
    }
}

// What the server is given is what Qt gives it: Qt scales each coordinate of
// a size, a place and a margin by the ratio, rounding to the nearest pixel,
// and a rectangle by its place and its size.
TEST(DevicePixelsTest, DeviceImageIsQtsOwn)
{
    for (const double ratio : kRatios) {
        const DevicePixels pixels(ratio);
        for (const QSize size : kSizes)
            EXPECT_EQ(pixels.toDevice(size), size * ratio) << ratio << " " << size.width();
        for (const QPoint place : kPlaces)
            EXPECT_EQ(pixels.toDevice(place), (QPointF(place) * ratio).toPoint()) << ratio << " " << place.x();
        for (const QMargins& margins : kMargins)
            EXPECT_EQ(pixels.toDevice(margins), margins * ratio) << ratio << " " << margins.top();
        const QRect rect(QPoint(269, 150), QSize(743, 455));
        EXPECT_EQ(pixels.toDevice(rect), QRect((QPointF(rect.topLeft()) * ratio).toPoint(), rect.size() * ratio));
    }
}

// A size the server reports one device pixel off the window's own is a
// change, at every ratio, when compared with the device image of the
// window's size; divided back to logical pixels, some of them at the
// fractional ratios read as no change at all.
TEST(DevicePixelsTest, ServerSizeComparedInDevicePixelsShowsEveryChange)
{
    int hiddenByDividing = 0;
    for (const double ratio : kRatios) {
        const DevicePixels pixels(ratio);
        for (const QSize size : kSizes) {
            if (size.isEmpty())
                continue;
            const QSize image = pixels.toDevice(size);
            for (const QSize off : {image + QSize(1, 0), image - QSize(0, 1)}) {
                EXPECT_NE(off, image);
                if (pixels.toLogical(off) == size)
                    ++hiddenByDividing;
            }
        }
    }
    EXPECT_GT(hiddenByDividing, 0);
}

}  // namespace
