// SPDX-License-Identifier: GPL-3.0-or-later
// The profile dialog and its crop dialog: the name, the token balance, the picture saved,
// replaced and deleted, and pictures that cannot be shown or decoded.
#include "ui/shell/shell_fixture.h"
#include "ui/widgets/app_notify.h"
#include "ui/profile/crop_image_dialog.h"
#include "ui/profile/square_crop_view.h"
#include "ui/profile/user_profile_dialog.h"
#include "ui/widgets/waiting_overlay.h"

#include <QApplication>
#include <QBuffer>
#include <QDialog>
#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Builds the profile row a dialog is opened with: an empty name and the token value as given. The
// value stays a QVariant so that a test can pass a number, as 12500, or text that is no number, as
// "tanti".
QVariantMap profileMap(const QVariant &tokens)
{
    return {{QStringLiteral("nome"), QString()}, {QStringLiteral("tokens_ai"), tokens}};
}

// Encodes a one-colour picture in memory, to stand as the result of a crop. Tests tell two such
// pictures apart by their bytes or their size, since JPEG need not keep the exact colour.
QByteArray jpegOf(const QSize &size, Qt::GlobalColor colour)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG");
    return bytes;
}

// Runs each test from a clean state: the preferences are a singleton and the picture is a file on
// disk, so both would outlast a test and are cleared before and after it. The fixture's pictures
// object answers for the file and crop dialogs through picked and cropped, and counts how often
// each was asked.
class ProfileDialogTest : public ::testing::Test
{
protected:
    ProfileDialogTest()
    {
        PreferencesService::instance().clear();
        QFile::remove(fixture.profile.pictureFile());
        host.show();
        AppNotify::setHost(&host);
    }
    ~ProfileDialogTest() override
    {
        // The destructor's body runs before the members are destroyed, so the notifier is detached
        // while host still exists.
        AppNotify::setHost(nullptr);
        PreferencesService::instance().clear();
        QFile::remove(fixture.profile.pictureFile());
    }

    // Opens a dialog on the fixture's own profile and pictures objects, so a test can set picked
    // and cropped after opening it and the next click sees them.
    std::unique_ptr<UserProfileDialog> open(const QVariant &tokens = 0)
    {
        auto dialog = std::make_unique<UserProfileDialog>(fixture.profile, fixture.pictures, profileMap(tokens));
        // A child widget's isVisible() is true only once its window is shown, and the tests check
        // buttons that way.
        dialog->show();
        return dialog;
    }

    QWidget host;
    ShellFixture fixture;
};

}

TEST(ProfileNumbers, tokenBalancesAreGroupedByThousands)
{
    // Text holding a whole number counts as that number, while other text, a fraction and an
    // invalid variant all give "0": 12.5 is not cut to 12. A minus sign stays in front of the
    // groups, as in "-4.200".
    const struct
    {
        QVariant value;
        const char *shown;
    } rows[] = {{12500, "12.500"}, {1234567, "1.234.567"}, {999, "999"}, {0, "0"}, {QStringLiteral("12500"), "12.500"},
                {QStringLiteral("molti"), "0"}, {12.5, "0"}, {QVariant(), "0"}, {-4200, "-4.200"}};
    for (const auto &row : rows)
        EXPECT_EQ(UserProfile::formatNumber(row.value), QString::fromLatin1(row.shown)) << row.shown;
}

TEST_F(ProfileDialogTest, theNameIsEditedSavedTrimmedOrCancelled)
{
    auto dialog = open(12500);
    // With no name stored the header shows a fallback and the value shows a dash. The fallback's
    // initials are the single letter "U", although it has two words, where "anna" below gives its
    // first two letters.
    EXPECT_EQ(dialog->headerName()->text(), QStringLiteral("Utente Corvane"));
    EXPECT_EQ(dialog->avatar()->initials(), QStringLiteral("U"));
    EXPECT_EQ(dialog->nameValue()->text(), QStringLiteral("-"));
    EXPECT_EQ(dialog->headerTokens()->text(), QStringLiteral("12.500"));
    EXPECT_EQ(dialog->tokensValue()->text(), QStringLiteral("12.500"));
    EXPECT_TRUE(dialog->editButton()->isVisible());
    EXPECT_FALSE(dialog->saveButton()->isVisible());

    dialog->editButton()->click();
    EXPECT_TRUE(dialog->nameField()->isVisible());
    // The blanks around the name are there to be trimmed at saving.
    QTest::keyClicks(dialog->nameField(), QStringLiteral("  anna  "));
    EXPECT_EQ(dialog->headerName()->text(), QStringLiteral("Utente Corvane")) << "the header shows the stored name";
    dialog->saveButton()->click();
    EXPECT_EQ(PreferencesService::instance().getString(QStringLiteral("profile_display_name")), QStringLiteral("anna"));
    // The title is updated once for the stored change; the count is still 1 after the cancelled
    // edit below.
    EXPECT_EQ(fixture.titleUpdates, 1);
    EXPECT_FALSE(dialog->isEditing());
    EXPECT_EQ(dialog->headerName()->text(), QStringLiteral("anna"));
    EXPECT_EQ(dialog->avatar()->initials(), QStringLiteral("AN"));
    EXPECT_EQ(dialog->nameValue()->text(), QStringLiteral("anna"));

    // Typing, then "Annulla": the stored name comes back and nothing is stored.
    dialog->editButton()->click();
    // setText replaces the whole content, where typed keys would be added to the stored name
    // already in the field.
    dialog->nameField()->setText(QStringLiteral("bruno"));
    dialog->cancelButton()->click();
    EXPECT_EQ(dialog->nameField()->text(), QStringLiteral("anna"));
    EXPECT_EQ(PreferencesService::instance().getString(QStringLiteral("profile_display_name")), QStringLiteral("anna"));
    EXPECT_EQ(fixture.titleUpdates, 1);

    // Blanks only: an empty name, and the header falls back.
    dialog->editButton()->click();
    dialog->nameField()->setText(QStringLiteral("   "));
    dialog->saveButton()->click();
    // QString() equals an empty string as well as a null one, so this holds whether blanks are
    // stored as an empty name or the entry is absent.
    EXPECT_EQ(PreferencesService::instance().getString(QStringLiteral("profile_display_name")), QString());
    EXPECT_EQ(dialog->headerName()->text(), QStringLiteral("Utente Corvane"));
    EXPECT_EQ(dialog->avatar()->initials(), QStringLiteral("U"));

    auto other = open(QStringLiteral("tanti"));
    EXPECT_EQ(other->tokensValue()->text(), QStringLiteral("0"));
}

TEST_F(ProfileDialogTest, aPictureIsSavedReplacedAndDeleted)
{
    auto dialog = open();
    EXPECT_FALSE(dialog->avatar()->deleteButton()->isVisible());
    EXPECT_TRUE(dialog->avatar()->cameraButton()->isVisible());

    // Cancelled at the file dialog, then at the crop: nothing changes.
    dialog->avatar()->cameraButton()->click();
    // The path is only handed on to the prepared crop, so no such file is needed.
    fixture.pictures.picked = QStringLiteral("/tmp/foto.png");
    dialog->avatar()->cameraButton()->click();
    // Both clicks asked for a file, but only the second, with picked set, went on to the crop. It
    // ended there because cropped was still unset.
    EXPECT_EQ(fixture.pictures.picks, 2);
    EXPECT_EQ(fixture.pictures.crops, 1);
    EXPECT_FALSE(QFileInfo::exists(fixture.profile.pictureFile()));

    fixture.pictures.cropped = jpegOf(QSize(60, 60), Qt::green);
    dialog->avatar()->cameraButton()->click();
    // Saving goes on after the click returns: the dialog is busy at once, and the file may be read
    // only when the wait below, which runs the event loop, sees it idle again.
    EXPECT_TRUE(dialog->isPictureBusy());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->isPictureBusy(); }));
    EXPECT_TRUE(dialog->avatar()->showsPicture());
    EXPECT_TRUE(dialog->avatar()->deleteButton()->isVisible());
    QFile saved(fixture.profile.pictureFile());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // The cropped bytes reach the file as they are, with no second encoding.
    EXPECT_EQ(saved.readAll(), *fixture.pictures.cropped);

    // Replaced under the same name.
    fixture.pictures.cropped = jpegOf(QSize(30, 30), Qt::blue);
    dialog->avatar()->cameraButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->isPictureBusy(); }));
    // The size tells the new picture (30) from the first one (60), since the path is the same for
    // both.
    EXPECT_EQ(QImageReader(fixture.profile.pictureFile()).size(), QSize(30, 30));

    dialog->avatar()->deleteButton()->click();
    EXPECT_TRUE(dialog->isPictureBusy());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !dialog->isPictureBusy(); }));
    EXPECT_FALSE(QFileInfo::exists(fixture.profile.pictureFile()));
    EXPECT_FALSE(dialog->avatar()->showsPicture());
    EXPECT_FALSE(dialog->avatar()->deleteButton()->isVisible());
    // Neither the two cancellations nor the successful saves and the deletion raise a
    // notification.
    EXPECT_TRUE(AppNotify::items().isEmpty());
}

TEST_F(ProfileDialogTest, aPictureThatCannotBeWrittenShowsItsError)
{
    auto dialog = open();
    // A folder where the picture file should be: the write fails.
    QDir().mkpath(fixture.profile.pictureFile());
    fixture.pictures.picked = QStringLiteral("/tmp/foto.png");
    fixture.pictures.cropped = jpegOf(QSize(10, 10), Qt::green);
    dialog->avatar()->cameraButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([] { return !AppNotify::items().isEmpty(); }));
    // Only the start of the message is compared, as what follows is the reason for the failure.
    EXPECT_TRUE(AppNotify::items().first().message.startsWith(QStringLiteral("Errore durante il salvataggio dell'immagine: ")));
    EXPECT_FALSE(dialog->isPictureBusy());
    EXPECT_FALSE(dialog->avatar()->showsPicture());
    // QFile::remove in the fixture does not remove a folder, so it has to go here or it would
    // block the picture file of later tests.
    QDir(fixture.profile.pictureFile()).removeRecursively();
}

TEST_F(ProfileDialogTest, theStartingSquareIsCutAtTheSourcesResolution)
{
    QTemporaryDir dir;
    const QString photo = dir.filePath(QStringLiteral("foto.jpg"));
    QImage image(4000, 3000, QImage::Format_RGB32);
    image.fill(Qt::white);
    image.save(photo, "JPEG");
    CropImageDialog crop(photo);
    crop.show();
    ASSERT_TRUE(crop.editor()->hasImage());
    // The starting frame is the largest centred square: its side is the height, 3000, and its left
    // edge is (4000 - 3000) / 2 = 500.
    EXPECT_EQ(crop.editor()->cropRect(), QRectF(500, 0, 3000, 3000));
    crop.saveButton()->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return crop.result().has_value(); }));
    // QBuffer accepts only a non-const array; the cast changes nothing, as the reader just reads
    // from it.
    QBuffer buffer(const_cast<QByteArray *>(&*crop.result()));
    QImageReader reader(&buffer);
    EXPECT_EQ(reader.format(), QByteArray("jpeg"));
    EXPECT_EQ(reader.size(), QSize(3000, 3000));
    // The dialog's result is byte for byte what cropToJpeg gives for the same file and frame, so
    // the cut is made in source pixels and not from the picture on screen.
    EXPECT_EQ(crop.result(), CropImageDialog::cropToJpeg(photo, QRectF(500, 0, 3000, 3000)));
    EXPECT_FALSE(crop.isVisible());

    // Fractions are dropped, as the editor's frame may land between pixels.
    QBuffer fractional;
    // A side of 99.9 becomes 99, where rounding would give 100.
    fractional.setData(CropImageDialog::cropToJpeg(photo, QRectF(10.7, 20.2, 99.9, 99.9)));
    EXPECT_EQ(QImageReader(&fractional).size(), QSize(99, 99));
}

TEST_F(ProfileDialogTest, picturesThatCannotBeShownOrDecodedWriteNothing)
{
    QTemporaryDir dir;
    // Named like a picture, holding text: the editor shows nothing and saving does nothing.
    const QString fake = dir.filePath(QStringLiteral("finta.png"));
    QFile text(fake);
    text.open(QIODevice::WriteOnly);
    text.write("non è una foto");
    text.close();
    {
        CropImageDialog crop(fake);
        crop.show();
        EXPECT_FALSE(crop.editor()->hasImage());
        crop.saveButton()->click();
        // A save without a picture leaves the dialog open and its button enabled, so the user can
        // still leave with Escape.
        EXPECT_TRUE(crop.isVisible());
        EXPECT_FALSE(crop.result().has_value());
        EXPECT_TRUE(crop.saveButton()->isEnabled());
        QTest::keyClick(&crop, Qt::Key_Escape);
        EXPECT_FALSE(crop.isVisible());
    }
    // Shown, then no longer decodable when it is cut: the error toast and no result.
    const QString photo = dir.filePath(QStringLiteral("foto.png"));
    QImage image(200, 100, QImage::Format_RGB32);
    image.fill(Qt::red);
    image.save(photo, "PNG");
    CropImageDialog crop(photo);
    crop.show();
    ASSERT_TRUE(crop.editor()->hasImage());
    // The editor already holds its picture, but the cut reads the file again. Swapping the content
    // under the same name therefore makes only the cut fail.
    QFile::remove(photo);
    QFile broken(photo);
    broken.open(QIODevice::WriteOnly);
    broken.write("rotto");
    broken.close();
    crop.saveButton()->click();
    // The failed cut still closes the dialog, so its closing marks the end of the work; the empty
    // result tells the caller that there is no picture.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !crop.isVisible(); }));
    EXPECT_FALSE(crop.result().has_value());
    // Exactly one notification also shows that the fake picture above raised none.
    ASSERT_EQ(AppNotify::items().size(), 1);
    EXPECT_EQ(AppNotify::items().first().message, QStringLiteral("Errore durante il ritaglio: Formato immagine non supportato"));
}

TEST_F(ProfileDialogTest, theCropFrameStaysASquareInsideThePicture)
{
    QTemporaryDir dir;
    const QString photo = dir.filePath(QStringLiteral("foto.png"));
    QImage image(800, 400, QImage::Format_RGB32);
    image.fill(Qt::gray);
    image.save(photo, "PNG");
    SquareCropView view;
    view.resize(552, 420);
    ASSERT_TRUE(view.load(photo));
    view.show();
    // Asked to cover more than the picture: cut to the largest square that fits.
    view.setCropRect(QRectF(700, -50, 600, 900));
    // The side is the smallest of 600, 900, 800 and 400, so 400. The left edge asked for, 700, is
    // pulled back to 800 - 400 = 400, and the top, -50, is raised to 0.
    EXPECT_EQ(view.cropRect(), QRectF(400, 0, 400, 400));
    // Zoom is held between 1 and 8 and leaves the crop where it is.
    view.zoomTo(20, QPointF(276, 210));
    EXPECT_EQ(view.zoom(), SquareCropView::maxZoom);
    view.zoomTo(0.2, QPointF(10, 10));
    EXPECT_EQ(view.zoom(), 1.0);
    // The frame is kept in picture pixels, so neither the zoom nor the point it is centred on
    // moves it.
    EXPECT_EQ(view.cropRect(), QRectF(400, 0, 400, 400));
}

TEST(WaitingOverlay, endsWithItsScopeOrItsWindow)
{
    QWidget window;
    window.show();
    // A QPointer turns null when its dialog is deleted, which lets the test follow a dialog it
    // does not own.
    QPointer<QDialog> shown;
    {
        const WaitingOverlay waiting(&window, QStringLiteral("Attendere..."));
        shown = waiting.dialog();
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(shown->isVisible());
        EXPECT_TRUE(shown->isModal());
        // Neither Escape nor a close request dismisses it.
        QTest::keyClick(shown, Qt::Key_Escape);
        shown->close();
        EXPECT_TRUE(shown->isVisible());
    }
    // At the end of the scope the dialog must be gone from the screen at once, but its deletion
    // may wait for the event loop, which the next line runs.
    EXPECT_TRUE(shown.isNull() || !shown->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return shown.isNull(); }));

    // Its window goes while the work still runs.
    auto owner = std::make_unique<QWidget>();
    owner->show();
    WaitingOverlay waiting(owner.get());
    shown = waiting.dialog();
    owner.reset();
    // Deleting the window deletes its child dialog on the spot, so no wait is needed here.
    EXPECT_TRUE(shown.isNull());
    // Closing must do nothing once the dialog is gone, and so must the overlay's destructor, which
    // runs right after.
    waiting.close();
}
