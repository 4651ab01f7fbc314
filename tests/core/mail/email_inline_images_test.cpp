// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/mail/email_inline_images.h"
#include "core/foundation/app_exception.h"

#include <QCryptographicHash>
#include <gtest/gtest.h>

namespace {

// The two payloads must stay different, since extraction merges pictures with equal data. This one
// must also be longer than 50 characters, because the line break test cuts it at 20 and 50.
const QString kPng = QStringLiteral("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==");
const QString kPng2 = QStringLiteral("iVBORw0KGgoAAAANSUhEUgAAAAIAAAACCAYAAABytg0kAAAAEklEQVR42mNk+M9QzwAEjDAGAC6HAwH7yUv6AAAAAElFTkSuQmCC");

QString img(const QString &type, const QString &data)
{
    // The two-argument form of arg fills both places in one step, so a percent sign in the type or
    // data would not be taken for a placeholder.
    return QStringLiteral("<img src=\"data:%1;base64,%2\">").arg(type, data);
}

}

TEST(EmailInlineImages, htmlWithoutPicturesIsReturnedUnchanged)
{
    // Neither a remote picture nor inline data of another type counts as a picture to extract, so
    // the text must come back exactly as it was.
    const QString html = QStringLiteral("<p><img src=\"https://example.org/a.png\"> data:text/plain;base64,AAAA</p>");
    const InlineImagesResult result = EmailInlineImages::extract(html, QStringLiteral("@corvane"));
    EXPECT_EQ(result.html, html);
    EXPECT_FALSE(result.hasImages());
}

TEST(EmailInlineImages, samePictureThreeTimesGivesOneImageAndThreeReferences)
{
    // The middle copy sits in a CSS url(), so the search has to cover the whole text and not just
    // the src attributes of img tags.
    const QString html = img(QStringLiteral("image/png"), kPng) + QStringLiteral("<div style=\"background:url(data:image/png;base64,")
                         + kPng + QStringLiteral(")\"></div>") + img(QStringLiteral("image/png"), kPng);
    const InlineImagesResult result = EmailInlineImages::extract(html, QStringLiteral("@corvane"));
    ASSERT_EQ(result.images.size(), 1);
    const InlineImage &image = result.images.first();
    EXPECT_TRUE(image.name.startsWith(QStringLiteral("zub_img_1_")));
    EXPECT_TRUE(image.name.endsWith(QStringLiteral(".png")));
    // Fixes the length of the name: the prefix with the running number, eight characters, then the
    // extension. The digits in the sample only stand for their count.
    EXPECT_EQ(image.name.size(), QStringLiteral("zub_img_1_12345678.png").size());
    EXPECT_EQ(image.mimeType, QStringLiteral("image/png"));
    EXPECT_EQ(image.base64, kPng);
    // The suffix given to extract appears only in the reference. The name of the image stays
    // without it, as its .png ending above shows.
    const QString cid = QStringLiteral("cid:") + image.name + QStringLiteral("@corvane");
    EXPECT_EQ(result.html.count(cid), 3);
    EXPECT_FALSE(result.html.contains(QStringLiteral("data:image")));
    // The closing bracket of the url() must survive, so the match has to end with the data.
    EXPECT_TRUE(result.html.contains(QStringLiteral("url(") + cid + QStringLiteral(")")));
}

TEST(EmailInlineImages, namesTypesAndExtensionsFollowThePicture)
{
    // The second picture has the same type but other data, so it gets its own number. The type is
    // matched in any case and normalised: image/JPG becomes image/jpeg with .jpg. A type without
    // an extension of its own, like image/tiff, keeps its type and gets .img.
    const QString html = img(QStringLiteral("image/png"), kPng) + img(QStringLiteral("image/png"), kPng2)
                         + img(QStringLiteral("image/JPG"), QStringLiteral("/9j/AAAA"))
                         + img(QStringLiteral("image/tiff"), QStringLiteral("SUkqAA=="))
                         + img(QStringLiteral("image/svg+xml"), QStringLiteral("PHN2Zz4="));
    const InlineImagesResult result = EmailInlineImages::extract(html);
    ASSERT_EQ(result.images.size(), 5);
    struct Row { const char *prefix; const char *extension; const char *type; };
    const Row rows[] = {{"zub_img_1_", ".png", "image/png"},
                        {"zub_img_2_", ".png", "image/png"},
                        {"zub_img_3_", ".jpg", "image/jpeg"},
                        {"zub_img_4_", ".img", "image/tiff"},
                        {"zub_img_5_", ".svg", "image/svg+xml"}};
    // Images are listed in the order they appear, so index 0 holds number 1. The size assertion
    // above keeps the indexing within bounds.
    for (int i = 0; i < 5; ++i) {
        SCOPED_TRACE(rows[i].prefix);
        EXPECT_TRUE(result.images[i].name.startsWith(QLatin1String(rows[i].prefix)));
        EXPECT_TRUE(result.images[i].name.endsWith(QLatin1String(rows[i].extension)));
        EXPECT_EQ(result.images[i].mimeType, QLatin1String(rows[i].type));
        // No suffix: the reference is the bare name.
        EXPECT_TRUE(result.html.contains(QStringLiteral("\"cid:") + result.images[i].name + QLatin1Char('"')));
    }
    // The name carries the first 8 hexadecimal digits of the MD5 of the data.
    EXPECT_EQ(result.images[3].name, QStringLiteral("zub_img_4_")
                                         + QString::fromLatin1(QCryptographicHash::hash("SUkqAA==", QCryptographicHash::Md5)
                                                                   .toHex()
                                                                   .left(8))
                                         + QStringLiteral(".img"));
}

TEST(EmailInlineImages, lineBreaksInsideTheDataAreJoinedBeforeComparing)
{
    // Breaks the data after 20 and after 50 characters, once with a carriage return and
    // indentation and once with a bare line feed. Joining the three parts gives kPng again.
    const QString broken = kPng.left(20) + QStringLiteral("\r\n  ") + kPng.mid(20, 30) + QStringLiteral("\n") + kPng.mid(50);
    const InlineImagesResult result =
        EmailInlineImages::extract(img(QStringLiteral("image/png"), kPng) + img(QStringLiteral("image/png"), broken));
    // The unbroken picture comes first and supplies the stored data, so the single image is the
    // proof that the broken copy was joined before it was compared.
    ASSERT_EQ(result.images.size(), 1);
    EXPECT_EQ(result.images.first().base64, kPng);
}

TEST(EmailInlineImages, uppercasePrefixAndBlankDataStayInTheHtml)
{
    // The "data:" and "base64" parts must be in lower case, although the image type may be in
    // capitals. Data made only of blanks is not a picture either, and all three tags stay as
    // written.
    const QString html = QStringLiteral("<img src=\"DATA:image/png;base64,AAAA\"><img src=\"data:image/png;BASE64,AAAA\">"
                                        "<img src=\"data:image/png;base64, \">");
    const InlineImagesResult result = EmailInlineImages::extract(html);
    EXPECT_FALSE(result.hasImages());
    EXPECT_EQ(result.html, html);
}

TEST(EmailInlineImages, decodingRefusesDataThatIsNotBase64)
{
    // The fields are name, type and data, in that order. "aGk=" decodes to the two bytes of "hi".
    EXPECT_EQ(EmailInlineImages::decode({QStringLiteral("a.png"), QStringLiteral("image/png"), QStringLiteral("aGk=")}),
              QByteArray("hi"));
    // Padding in the middle is refused with an exception; decoding does not skip the bad
    // characters and return the rest.
    EXPECT_THROW(EmailInlineImages::decode({QStringLiteral("a.png"), QStringLiteral("image/png"), QStringLiteral("a===b")}),
                 AppException);
}
