// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "support/open_dialog.h"
#include "app/image_editor_action.h"
#include "ui/image_editor/image_cropper_dialog.h"

#include <QFileDialog>
#include <QImageReader>
#include <QMainWindow>
#include <QPushButton>
#include <QTemporaryDir>

// The designer screen's "Modifica immagine" opens the editor on a picture the user picks and
// saves what the editor hands back as a JPEG beside it; the picture itself is left as it was.
TEST(ImageEditorAction, editsAPickedPictureAndSavesTheResult)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("foto.png"));
    QImage picture(300, 200, QImage::Format_RGB32);
    picture.fill(qRgb(30, 120, 200));
    ASSERT_TRUE(picture.save(source));
    const QByteArray before = [&] {
        QFile file(source);
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();

    QMainWindow window;
    window.show();
    QCoro::Task<> editing = corvane::editPictureFile(&window);
    QFileDialog *chooser = waitForOpenDialog<QFileDialog>();
    ASSERT_NE(chooser, nullptr);
    chooser->selectFile(source);
    static_cast<QDialog *>(chooser)->accept(); // QFileDialog hides its own accept()

    ImageCropperDialog *editor = waitForOpenDialog<ImageCropperDialog>();
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return editor->state()._imageWidth.has_value(); }, 20000));
    editor->applyButton()->click();

    QFileDialog *saver = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        saver = waitForOpenDialog<QFileDialog>();
        return saver && saver != chooser;
    }, 20000));
    const QString target = dir.filePath(QStringLiteral("foto_modificata.jpg"));
    EXPECT_EQ(saver->selectedFiles().value(0), target) << "the suggested name sits beside the picture";
    static_cast<QDialog *>(saver)->accept();

    ASSERT_TRUE(QTest::qWaitFor([&] { return QFile::exists(target); }, 20000));
    QImageReader saved(target);
    EXPECT_EQ(saved.format(), QByteArray("jpeg"));
    EXPECT_EQ(saved.size(), QSize(300, 200));
    QFile original(source);
    ASSERT_TRUE(original.open(QIODevice::ReadOnly));
    EXPECT_EQ(original.readAll(), before);
}
