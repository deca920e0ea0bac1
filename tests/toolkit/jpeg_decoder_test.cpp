/*
 * Holds the JPEG decoder to the embedded flames picture and to damaged forms of it. Good data is
 * judged first by size and overall colour, then pixel by pixel against Qt's reader where that is
 * installed. Bad data is made from the same picture by a small function per case, and must end in
 * an exception with a reason while nothing reaches stderr.
 */
#include "toolkit/jpeg_decoder.h"

#include "artwork.h"
#include "vocabulary/errors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>

namespace {

TEST(DecodeJpeg, FlamesDecodeToTheirSizeInFlameColours)
{
    const QImage image = toolkit::decodeJpeg(artwork::read(artwork::kAboutFlames));
    ASSERT_EQ(image.size(), QSize(371, 120));
    EXPECT_EQ(image.format(), QImage::Format_RGBX8888);

    long long red = 0, green = 0, blue = 0;
    int redDominant = 0, yellowOrOrange = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            red += qRed(p);
            green += qGreen(p);
            blue += qBlue(p);
            // Strictly greater than both, so greys do not count.
            if (qRed(p) > qGreen(p) && qRed(p) > qBlue(p))
                ++redDominant;
            if (qRed(p) > 200 && qGreen(p) > 100)
                ++yellowOrOrange;
        }
    }
    const int n = image.width() * image.height();
    // Multiplied before dividing, to keep integer precision: of 371 * 120 = 44520 pixels more than
    // 42294 must be mainly red, and more than 4452 yellow or orange.
    EXPECT_GT(redDominant, n * 95 / 100);
    EXPECT_GT(yellowOrOrange, n / 10);
    EXPECT_GT(red, green);
    EXPECT_GT(green, blue);
}

// Qt's own JPEG plugin wraps the same library; agreeing with it pixel by pixel
// shows that rows, stride and channel order come out right.
TEST(DecodeJpeg, AgreesWithQtsJpegReader)
{
    const QByteArray bytes = artwork::read(artwork::kAboutFlames);
    // Stays null through the conversion when no plugin can read the data, which the check below
    // relies on.
    const QImage reference = QImage::fromData(bytes, "JPG").convertToFormat(QImage::Format_RGBX8888);
    if (reference.isNull())
        GTEST_SKIP() << "Qt's JPEG image plugin is not installed";

    const QImage image = toolkit::decodeJpeg(bytes);
    ASSERT_EQ(image.size(), reference.size());
    // The largest difference in any one channel of any pixel, so a single bad pixel cannot hide in
    // an average.
    int worst = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb a = image.pixel(x, y), b = reference.pixel(x, y);
            worst = std::max(
                {worst, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
        }
    EXPECT_LE(worst, 2);
}

struct BadData {
    const char* name;
    // Gets the intact file and returns the bytes to decode; some cases ignore it.
    std::function<QByteArray(const QByteArray& flames)> make;
};

void PrintTo(const BadData& data, std::ostream* out)
{
    *out << data.name;
}

class DecodeJpegRejects : public testing::TestWithParam<BadData> {};

TEST_P(DecodeJpegRejects, WithAnExceptionAndNothingOnStderr)
{
    const QByteArray data = GetParam().make(artwork::read(artwork::kAboutFlames));
    // libjpeg's default handlers print to stderr, so silence shows that its messages are taken
    // over. The capture lasts until GetCapturedStderr below.
    testing::internal::CaptureStderr();
    std::string message;
    try {
        toolkit::decodeJpeg(data);
        // Records a failure without leaving the test, so the capture is still ended.
        ADD_FAILURE() << "decoded without an error";
    } catch (const vocabulary::Exception& e) {
        message = e.what();
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    const std::string prefix = "The JPEG picture cannot be decoded: ";
    EXPECT_EQ(message.substr(0, prefix.size()), prefix);
    // Something must follow the prefix, though the wording is left open.
    EXPECT_GT(message.size(), prefix.size()) << "no reason given";
}

// The names become part of the test names, so they must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    BadData, DecodeJpegRejects,
    testing::Values(BadData{"Empty", [](const QByteArray&) { return QByteArray(); }},
                    BadData{"NotAJpeg", [](const QByteArray&) { return artwork::read(artwork::kIcon); }},
                    BadData{"CutInTheHeader", [](const QByteArray& f) { return f.left(200); }},
                    BadData{"CutInThePictureData", [](const QByteArray& f) { return f.left(f.size() / 2); }},
                    BadData{"EndMarkerMissing", [](const QByteArray& f) { return f.chopped(2); }},
                    BadData{"MarkerInThePictureData",
                            [](const QByteArray& f) {
                                // Writing to the copy detaches it, so the caller's bytes stay as
                                // they were.
                                QByteArray damaged = f;
                                // Together with the next byte this forms 0xffd9, the end-of-image
                                // marker, halfway through the file: the picture stops early
                                // although the data goes on.
                                damaged[f.size() / 2] = char(0xff);
                                damaged[f.size() / 2 + 1] = char(0xd9);
                                return damaged;
                            }}),
    [](const testing::TestParamInfo<BadData>& info) { return info.param.name; });

}  // namespace
