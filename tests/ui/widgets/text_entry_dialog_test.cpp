// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "support/open_dialog.h"
#include "ui/widgets/text_entry_dialog.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

// "OK" hands back the field as typed (line breaks and spaces kept); cancelling gives nothing.
TEST(TextEntryDialog, answersWithTheTextAsTypedOrNothing)
{
    for (const bool confirm : {true, false}) {
        SCOPED_TRACE(confirm ? "ok" : "cancel");
        // The task is kept rather than awaited here, so the test can drive the open dialog before
        // collecting the answer.
        QCoro::Task<std::optional<QString>> asking = TextEntryDialog::ask(QStringLiteral("Ciao"), nullptr);
        TextEntryDialog *prompt = waitForOpenDialog<TextEntryDialog>();
        ASSERT_NE(prompt, nullptr);
        EXPECT_TRUE(QTest::qWaitFor([&] { return prompt->field()->hasFocus(); })) << "the field takes the focus";
        // "Ciao" has four characters, so position 4 is just past the last one.
        EXPECT_EQ(prompt->field()->textCursor().position(), 4) << "the cursor waits at the end";
        QTest::keyClick(prompt->field(), Qt::Key_Return); // Enter breaks the line, it does not confirm
        // Typed after the line break, this turns "Ciao" into "Ciao\n a tutti "; the outer spaces
        // would reveal any trimming.
        QTest::keyClicks(prompt->field(), QStringLiteral(" a tutti "));
        EXPECT_TRUE(prompt->isVisible());
        if (confirm)
            prompt->okButton()->click();
        else
            QTest::keyClick(prompt, Qt::Key_Escape);
        // Runs the event loop until the task delivers its result.
        const std::optional<QString> text = QCoro::waitFor(std::move(asking));
        if (confirm)
            EXPECT_EQ(text, std::optional<QString>(QStringLiteral("Ciao\n a tutti ")));
        else
            EXPECT_FALSE(text.has_value());
    }
}

// The field is three lines high at least and eight at most, following the text.
TEST(TextEntryDialog, theFieldGrowsWithItsLinesBetweenThreeAndEight)
{
    // Braces keep this a variable; with parentheses it would parse as a function declaration.
    TextEntryDialog prompt{QString()};
    prompt.show();
    // Empty text gives the minimum height, the baseline for the comparisons below, which hold
    // whatever the font size.
    const int three = prompt.field()->height();
    prompt.field()->setPlainText(QStringLiteral("1\n2"));
    EXPECT_EQ(prompt.field()->height(), three);
    // Five lines fall strictly between the limits, so the height must exceed the minimum yet stay
    // below that of eight.
    prompt.field()->setPlainText(QStringLiteral("1\n2\n3\n4\n5"));
    const int five = prompt.field()->height();
    EXPECT_GT(five, three);
    prompt.field()->setPlainText(QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8"));
    const int eight = prompt.field()->height();
    EXPECT_GT(eight, five);
    // Eleven lines pass the cap, so the height stays at that of eight.
    prompt.field()->setPlainText(QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8\n9\n10\n11"));
    EXPECT_EQ(prompt.field()->height(), eight);
}
