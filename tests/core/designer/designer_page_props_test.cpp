// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/designer/designer_page_props.h"
#include "core/document/mail_document.h"

#include <gtest/gtest.h>

// Checks the page settings of the designer against the document format they are stored in. The
// defaults must dump to the same text as the document's own, including key order. Stored JSON is
// then applied onto a default page, field by field, and the container mode switches the card's
// fields as a group. The expected pages are written as plain value lists, so they depend on the
// order in which the struct declares its fields.
TEST(DesignerPagePropsTest, theMapHasTheDocumentsKeysInOrderWithTheDefaults)
{
    EXPECT_EQ(Json::dump(DesignerPageProps().toMap()), Json::dump(MailDocument::defaultPageProps()));
}

TEST(DesignerPagePropsTest, storedPagesAreReadKeyByKey)
{
    const struct {
        const char *name;
        const char *json;
        DesignerPageProps expected;
        // True when applyDocument returns an object, which it does only when reading went through
        // to the end.
        bool handedToNotifier;
    } rows[] = {
        {"every key", R"({"pageProps":{"pageBackgroundColor":4278190335,"pagePadding":5,"containerBgColor":4294967295,)"
                      R"("containerTextColor":4278190080,"containerBorderColor":0,"containerBorderRadius":3.5,)"
                      R"("containerShadowColor":0,"containerShadowDepth":0,"canvasWidthMode":1.9}})",
         {0xFF0000FF, 5, 0xFFFFFFFF, 0xFF000000, 0, 3.5, 0, 0, 1}, true},
        {"no width and no card colours: full width",
         R"({"pageProps":{"containerBgColor":0,"containerBorderColor":0}})",
         {0, 20, 0, 0xFF1E1E1E, 0, 12, 0xFFB5B5B5, 10, 2}, true},
        {"no width but a card border: the width stays", R"({"pageProps":{"containerBgColor":0}})",
         {0, 20, 0, 0xFF1E1E1E, 0xFFE7E7E7, 12, 0xFFB5B5B5, 10, 0}, true},
        {"a padding of null is 20", R"({"pageProps":{"pagePadding":null,"canvasWidthMode":0}})", {}, true},
        {"older form: a bare list", R"([{"id":"A","type":"text"}])", {}, false},
        {"not JSON", R"({"pageProps":)", {}, false},
        {"pageProps not an object", R"({"pageProps":[1]})", {}, false},
        // The colours are applied first; the text radius stops there: padding and later keep theirs.
        {"a value of the wrong kind stops at that key",
         R"({"pageProps":{"pagePadding":4,"containerBgColor":255,"containerBorderRadius":"8","canvasWidthMode":1}})",
         {0, 4, 255, 0xFF1E1E1E, 0xFFE7E7E7, 12, 0xFFB5B5B5, 10, 0}, false},
        {"a colour stored as text", R"({"pageProps":{"pageBackgroundColor":"#FF0000","pagePadding":4}})", {}, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Each row needs a fresh page, because applyDocument leaves in place the values it set
        // before it stopped.
        DesignerPageProps page;
        const OrderedJson stored = page.applyDocument(QString::fromUtf8(row.json));
        // With no canvasWidthMode stored, the card decides the width: background and border both 0
        // give mode 2, while a missing border colour keeps its visible default and mode 0. A
        // stored 1.9 is cut to 1.
        EXPECT_EQ(page, row.expected);
        EXPECT_EQ(stored.is_object(), row.handedToNotifier);
    }
}

TEST(DesignerPagePropsTest, containerModeSwitchesTheCardOnAndOff)
{
    DesignerPageProps page;
    // These three values differ from the defaults, so the comparisons show which fields a switch
    // leaves alone.
    page.pageBackgroundColor = 0xFF112233;
    page.pagePadding = 7;
    page.containerTextColor = 0xFF445566;
    page.applyContainerMode(false);
    // Switching off clears the card's colours, radius and shadow and sets width mode 2, but the
    // text colour stays.
    EXPECT_EQ(page, (DesignerPageProps{0xFF112233, 7, 0, 0xFF445566, 0, 0, 0, 0, 2}));
    EXPECT_FALSE(page.hasContainer());
    page.applyContainerMode(true);
    // Switching on writes the default card again, which also replaces the custom text colour. Only
    // the page background and the padding survive both switches.
    EXPECT_EQ(page, (DesignerPageProps{0xFF112233, 7, 0xFFFEFEFE, 0xFF1E1E1E, 0xFFE7E7E7, 12, 0xFFB5B5B5, 10, 0}));
    EXPECT_TRUE(page.hasContainer());
    // A shadow alone still counts as a card.
    page.applyContainerMode(false);
    page.containerShadowDepth = 1;
    EXPECT_TRUE(page.hasContainer());
}
