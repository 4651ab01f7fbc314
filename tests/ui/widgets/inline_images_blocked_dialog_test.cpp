// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/services/sending_service.h"
#include "support/task_error.h"
#include "ui/widgets/custom_alert_dialog.h"
#include "ui/widgets/inline_images_blocked_dialog.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

// Checks the blocked-images dialog in two ways: built directly, to inspect its header colour,
// texts and OK button, and opened through the awaitable helper, to prove that the task ends once
// the dialog closes. Both feed it the message supplied by SendingService, and both find its
// widgets by object name or type.
TEST(InlineImagesBlockedDialog, explainsTheRefusalInARedFrameAndOkCloses)
{
    std::unique_ptr<CustomAlertDialog> dialog(createInlineImagesBlockedDialog(nullptr, SendingService::inlineImagesBlockedMessage()));
    EXPECT_EQ(dialog->headerColor(), QColor(QStringLiteral("#DC2626")));
    auto *message = dialog->findChild<QLabel *>(QStringLiteral("blockedMessage"));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->text(), SendingService::inlineImagesBlockedMessage());
    bool titled = false;
    for (const QLabel *label : dialog->findChildren<QLabel *>())
        titled = titled || label->text() == QStringLiteral("Invio non possibile");
    EXPECT_TRUE(titled);
    auto *ok = dialog->findChild<QPushButton *>(QStringLiteral("okButton"));
    ASSERT_NE(ok, nullptr);
    dialog->show();
    QTest::mouseClick(ok, Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

TEST(InlineImagesBlockedDialog, showCompletesWhenTheDialogCloses)
{
    QWidget window;
    window.show();
    bool clicked = false;
    // Queued before the dialog opens because the wait below holds this function until the dialog
    // closes; the click has to come from the event loop running meanwhile.
    QTimer::singleShot(50, &window, [&] {
        auto *dialog = window.findChild<CustomAlertDialog *>();
        ASSERT_NE(dialog, nullptr);
        EXPECT_TRUE(dialog->isModal());
        EXPECT_TRUE(dialog->isVisible());
        dialog->findChild<QPushButton *>(QStringLiteral("okButton"))->click();
        clicked = true;
    });
    EXPECT_EQ(taskError(showInlineImagesBlockedDialog(&window, SendingService::inlineImagesBlockedMessage())), nullptr);
    // ASSERT_NE leaves only the lambda, so this flag confirms that the callback reached its end.
    EXPECT_TRUE(clicked);
}
