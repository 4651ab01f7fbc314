// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/image_editor/image_cropper_dialog.h"
#include "ui/widgets/dialog_prompts.h"

#include <QBuffer>
#include <QCoroTask>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <memory>

// Answers draw mode's questions from queued replies and records what was asked.
class FakePrompts : public DialogPrompts
{
public:
    // Replies are used up from the front, one per question. An empty list answers with nullopt.
    QList<std::optional<QString>> texts;
    // Gets one entry for each text question, answered or not, so its size counts the prompts
    // shown.
    QStringList askedWith;
    std::optional<QColor> color;

    QCoro::Task<std::optional<QString>> askText(QString initial, QWidget *) override
    {
        askedWith << initial;
        co_return texts.isEmpty() ? std::nullopt : texts.takeFirst();
    }
    QCoro::Task<std::optional<QColor>> pickColor(QColor, QWidget *) override { co_return color; }
};

inline QByteArray encodedPicture(const QImage &image, const char *format = "PNG")
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

inline QByteArray solidPicture(QSize size, QRgb colour = qRgb(100, 150, 200))
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(colour);
    return encodedPicture(image);
}

// An editor body shown at the dialog's size, its first picture decoded.
struct EditorFixture
{
    // The spy is attached before the dialog is shown, so a load signal sent early is not missed.
    explicit EditorFixture(QByteArray bytes)
        : dialog(std::make_unique<ImageCropperDialog>(std::move(bytes), prompts))
    {
        QSignalSpy loaded(dialog.get(), &ImageCropperDialog::baseLoaded);
        dialog->show();
        EXPECT_TRUE(loaded.wait(20000));
    }

    template<typename T = QWidget>
    T *child(const char *name) const
    {
        // A missing child records a failure but the test goes on, so the caller may receive null.
        T *found = dialog->findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    // Keeps handling events while it waits, and returns false if the editor is still busy after 20
    // seconds.
    bool waitIdle() const
    {
        return QTest::qWaitFor([this] { return !dialog->state()._busy; }, 20000);
    }

    // Presses "Applica modifiche" and returns what the editor handed back; it closes either way.
    std::optional<QByteArray> apply() const
    {
        // Runs the event loop until the task has finished, so the result is read only after the
        // edits are done.
        QCoro::waitFor(dialog->_applyEdits());
        EXPECT_FALSE(dialog->isVisible());
        return dialog->result();
    }

    // Must stay ahead of the dialog, which is given a reference to it and is destroyed first.
    FakePrompts prompts;
    std::unique_ptr<ImageCropperDialog> dialog;
};

