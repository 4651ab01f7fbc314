// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/designer/designer_page_props.h"
#include "ui/designer/contact_variables_dialog.h"
#include "ui/designer/emoji_picker_dialog.h"
#include "ui/designer/link_dialog.h"
#include "ui/designer/page_properties_dialog.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// Each pick is reported through the callback given at construction, so `chosen` lists the emoji in
// click order. show() returns at once, unlike exec(), which leaves the test free to click and type
// while the dialog is open.
TEST(EmojiPickerDialogTest, searchingHidesTheCategoriesAndMultipleInsertionKeepsTheDialogOpen)
{
    QStringList chosen;
    EmojiPickerDialog dialog([&chosen](const QString &emoji) { chosen.append(emoji); });
    dialog.show();
    EXPECT_EQ(dialog.shownEmoji().size(), 50);
    // isVisibleTo() tells whether the bar would show together with the dialog, so only a hide on
    // the bar or on a parent below the dialog counts.
    EXPECT_TRUE(dialog.categoryBar()->isVisibleTo(&dialog));
    QTest::mouseClick(dialog.categoryButtons()[1], Qt::LeftButton);
    EXPECT_EQ(dialog.shownEmoji().size(), 79);

    // The search looks beyond the chosen category's list and works on Italian words; the result is
    // compared as a list, so the order of the four arrows counts too.
    QTest::keyClicks(dialog.searchField(), QStringLiteral("freccia"));
    EXPECT_EQ(dialog.shownEmoji(), QString::fromUtf8("➡️ ⬅️ ⬆️ ⬇️").split(QLatin1Char(' ')));
    EXPECT_FALSE(dialog.categoryBar()->isVisibleTo(&dialog));
    dialog.searchField()->setText(QStringLiteral("qwxz"));
    EXPECT_TRUE(dialog.shownEmoji().isEmpty());
    EXPECT_TRUE(dialog.emptyNote()->isVisibleTo(&dialog));
    dialog.searchField()->clear();
    // 79 is the size of the second category, against 50 for the one shown at opening, so this
    // number proves that the search did not reset the choice.
    EXPECT_EQ(dialog.shownEmoji().size(), 79) << "the category chosen before stays";

    dialog.multipleBox()->setChecked(true);
    // mid() returns a list of its own, so the loop walks a fixed copy of the first three emoji
    // whatever the clicks do to the dialog.
    for (const QString &emoji : dialog.shownEmoji().mid(0, 3))
        QTest::mouseClick(dialog.cell(emoji), Qt::LeftButton);
    EXPECT_EQ(chosen, dialog.shownEmoji().mid(0, 3));
    EXPECT_TRUE(dialog.isVisible());
    dialog.multipleBox()->setChecked(false);
    // With the box unchecked again a single pick, the fourth in all, also closes the dialog as
    // accepted.
    QTest::mouseClick(dialog.cell(dialog.shownEmoji().at(5)), Qt::LeftButton);
    EXPECT_EQ(chosen.size(), 4);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(ContactVariablesDialogTest, filtersAsTypedAndClosesWithTheTappedPlaceholder)
{
    ContactVariablesDialog dialog;
    dialog.show();
    EXPECT_EQ(dialog.shownPlaceholders().size(), 30);
    EXPECT_FALSE(dialog.searchField()->hasFocus());
    QTest::mouseClick(dialog.chips()[4], Qt::LeftButton); // "Speciali"
    EXPECT_EQ(dialog.shownPlaceholders(), QStringList{QStringLiteral("{{LINK_DISISCRIZIONE}}")});
    QTest::mouseClick(dialog.chips()[4], Qt::LeftButton); // chosen again: stays chosen
    EXPECT_TRUE(dialog.chips()[4]->isChecked());
    QTest::mouseClick(dialog.chips()[1], Qt::LeftButton); // "Anagrafica"
    // The spaces and the lower case matter here: the filter must still find the LINK placeholder
    // later on, while the note for an empty list quotes the text exactly as typed.
    dialog.searchField()->setText(QStringLiteral(" link "));
    EXPECT_TRUE(dialog.shownPlaceholders().isEmpty());
    EXPECT_TRUE(dialog.emptyNote()->isVisibleTo(&dialog));
    EXPECT_EQ(dialog.emptyNote()->text(), QStringLiteral("Nessuna variabile trovata per \" link \""));
    // The search text is left as it is; only the limit to the second chip's group is lifted, which
    // is why the same text now finds one row.
    QTest::mouseClick(dialog.chips()[0], Qt::LeftButton);
    // An assertion that ends the test, because the next line clicks the row looked up by this
    // placeholder.
    ASSERT_EQ(dialog.shownPlaceholders(), QStringList{QStringLiteral("{{LINK_DISISCRIZIONE}}")});
    QTest::mouseClick(dialog.row(QStringLiteral("{{LINK_DISISCRIZIONE}}")), Qt::LeftButton);
    EXPECT_EQ(dialog.answer(), QStringLiteral("{{LINK_DISISCRIZIONE}}"));
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST(LinkDialogTest, confirmsOnlyWithATextAndAnAddress)
{
    // The braces are needed: `dialog(QString())` would be read as the declaration of a function.
    LinkDialog dialog(QString{});
    EXPECT_FALSE(dialog.confirmButton()->isEnabled());
    dialog.textField()->setText(QStringLiteral("sito"));
    // The text stays "sito", so the address alone decides. Refused are an empty one, one without a
    // scheme, a scheme that is not allowed, a web address without a host and one with a space
    // inside.
    for (const char *bad : {"", "example", "javascript:alert(1)", "http://", "ht tp://x.it"}) {
        dialog.addressField()->setText(QString::fromLatin1(bad));
        EXPECT_FALSE(dialog.confirmButton()->isEnabled()) << bad;
    }
    // Besides web addresses, mail and telephone ones pass. The last has spaces around it, which
    // are tolerated at the ends though not inside.
    for (const char *good : {"https://example.com/a?b=1", "http://x.it", "mailto:a@b.it", " tel:+39123 "}) {
        dialog.addressField()->setText(QString::fromLatin1(good));
        EXPECT_TRUE(dialog.confirmButton()->isEnabled()) << good;
    }
    // The address field still holds the last good address, so the button goes off only because a
    // text of mere spaces counts as none.
    dialog.textField()->setText(QStringLiteral("   "));
    EXPECT_FALSE(dialog.confirmButton()->isEnabled());
}

// Opens the dialog with callbacks that record instead of acting: changes land in `sent`, the
// initial colours of the pickers in `asked`. Both callbacks hold `this`, so a dialog must not
// outlive its test.
class PagePropertiesDialogTest : public ::testing::Test
{
protected:
    std::unique_ptr<PagePropertiesDialog> open(const DesignerPageProps &page, bool hasContainer)
    {
        auto dialog = std::make_unique<PagePropertiesDialog>(
            page, hasContainer, [this](const OrderedJson &change) { sent.append(change); },
            [this](std::optional<QColor> initial, QWidget *) -> QCoro::Task<std::optional<QColor>> {
                asked.append(initial);
                // Read when a picker is asked for, so a test can change `answer` between two
                // picks.
                co_return answer;
            });
        dialog->show();
        return dialog;
    }
    QList<OrderedJson> sent;
    QList<std::optional<QColor>> asked;
    // Empty stands for a picker closed without a choice.
    std::optional<QColor> answer;
};

TEST_F(PagePropertiesDialogTest, eachChangeIsSentAtOnceAndTheCardComesBackAsItWas)
{
    DesignerPageProps page;
    // Width mode 1 and radius 20 differ from the card defaults 0 and 12 that the next test
    // expects, so the card's return can be told from a fresh default.
    page.canvasWidthMode = 1;
    page.containerBorderRadius = 20;
    auto dialog = open(page, true);
    dialog->slider(QStringLiteral("pagePadding"))->setValue(32);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_FALSE(sent[0].contains("canvasWidthMode"));
    EXPECT_EQ(sent[0]["containerPadding"], 32.0);
    EXPECT_EQ(dialog->valueLabel(QStringLiteral("pagePadding"))->text(), QStringLiteral("32 px"));
    // The first 60 characters fix the order of the keys; the cut falls inside the third key, so
    // its value is left to the check above.
    EXPECT_EQ(Json::dump(sent[0]).toStdString().substr(0, 60),
              R"({"hasContainer":true,"pageBackgroundColor":0,"containerPaddi)");

    QTest::mouseClick(dialog->withoutCard(), Qt::LeftButton);
    ASSERT_EQ(sent.size(), 2);
    EXPECT_EQ(sent[1]["hasContainer"], false);
    // Mode 2 is the full width. Dropping the card also zeroes its colours, radius and shadow, but
    // the text colour stays a real one.
    EXPECT_EQ(sent[1]["canvasWidthMode"], 2);
    for (const char *key : {"containerBgColor", "containerBorderColor", "containerShadowColor"})
        EXPECT_EQ(sent[1][key], 0) << key;
    EXPECT_EQ(sent[1]["containerBorderRadius"], 0.0);
    EXPECT_EQ(sent[1]["containerShadowDepth"], 0.0);
    EXPECT_EQ(sent[1]["containerTextColor"], std::int64_t(0xFF1E1E1E));
    EXPECT_FALSE(dialog->cardSection()->isVisibleTo(dialog.get()));

    QTest::mouseClick(dialog->withoutCard(), Qt::LeftButton);
    EXPECT_EQ(sent.size(), 2) << "the part already chosen sends nothing";

    QTest::mouseClick(dialog->withCard(), Qt::LeftButton);
    ASSERT_EQ(sent.size(), 3);
    EXPECT_EQ(sent[2]["canvasWidthMode"], 1) << "the width the message had at opening";
    EXPECT_EQ(sent[2]["containerBorderRadius"], 20.0);
    EXPECT_EQ(sent[2]["containerBgColor"], std::int64_t(0xFFFEFEFE));
    EXPECT_TRUE(dialog->cardSection()->isVisibleTo(dialog.get()));
}

TEST_F(PagePropertiesDialogTest, aFullWidthMessageGetsTheDefaultCardAndColoursCanBeCleared)
{
    DesignerPageProps page;
    // The page starts without a card and at full width, so there is no earlier card to bring back
    // and the defaults are used.
    page.applyContainerMode(false);
    page.canvasWidthMode = 2;
    auto dialog = open(page, false);
    QTest::mouseClick(dialog->withCard(), Qt::LeftButton);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0]["canvasWidthMode"], 0);
    EXPECT_EQ(sent[0]["containerBgColor"], std::int64_t(0xFFFEFEFE));
    EXPECT_EQ(sent[0]["containerTextColor"], std::int64_t(0xFF1E1E1E));
    EXPECT_EQ(sent[0]["containerBorderColor"], std::int64_t(0xFFE7E7E7));
    EXPECT_EQ(sent[0]["containerBorderRadius"], 12.0);
    EXPECT_EQ(sent[0]["containerShadowColor"], std::int64_t(0xFFB5B5B5));
    EXPECT_EQ(sent[0]["containerShadowDepth"], 10.0);

    QCoro::waitFor(dialog->pickColor(QStringLiteral("pageBackgroundColor")));
    EXPECT_EQ(sent.size(), 1) << "a picker closed without a choice sends nothing";
    EXPECT_EQ(asked.last(), std::nullopt);
    answer = QColor(0x11, 0x22, 0x33);
    QCoro::waitFor(dialog->pickColor(QStringLiteral("pageBackgroundColor")));
    // A colour is stored as one number, alpha first: 0x11, 0x22, 0x33 with full alpha gives
    // 0xFF112233. The cast keeps it a positive 64-bit value.
    EXPECT_EQ(sent.last()["pageBackgroundColor"], std::int64_t(0xFF112233));
    // Transparent is the picker's way to say "no colour" and is stored as 0, not as a colour with
    // zero alpha. The picker was opened on the colour chosen just before.
    answer = QColor(Qt::transparent);
    QCoro::waitFor(dialog->pickColor(QStringLiteral("pageBackgroundColor")));
    EXPECT_EQ(asked.last(), QColor(0x11, 0x22, 0x33));
    EXPECT_EQ(sent.last()["pageBackgroundColor"], 0);
    EXPECT_TRUE(dialog->swatch(QStringLiteral("pageBackgroundColor"))->property("transparent").toBool());
}

}
