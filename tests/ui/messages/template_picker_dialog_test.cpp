// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/database/db_helper.h"
#include "core/l10n/i18n.h"
#include "core/services/template_service.h"
#include "core/foundation/json.h"
#include "ui/preview/template_thumbnail_renderer.h"
#include "ui/widgets/template_grid_cell.h"
#include "ui/widgets/template_picker_dialog.h"

#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

OrderedJson entry(const char *code, int order)
{
    OrderedJson text = {{"id", "t1"}, {"type", "text"}, {"properties", {{"content", std::string("<p>") + code + "</p>"}}},
                        {"children", OrderedJson::array()}};
    return {{"code", code}, {"subject", std::string("Oggetto ") + code}, {"order", order},
            {"json", {{"v", 2}, {"pageProps", {{"canvasWidthMode", 0}}}, {"blocks", {text}}}}};
}

class TemplatePickerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        I18n::instance().setTables({}, {});
        OrderedJson asset = {{"version", 1},
                             {"templates", {entry("flash_sale", 1), entry("webinar", 2), entry("v2_promo_dark", 3)}}};
        QFile file(assetPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(Json::dump(asset));
    }

    std::unique_ptr<TemplatePickerDialog> open()
    {
        auto dialog = std::make_unique<TemplatePickerDialog>(service);
        dialog->show();
        return dialog;
    }

    QStringList visibleNames(const TemplatePickerDialog &dialog)
    {
        QStringList names;
        for (const TemplateRecord &record : dialog.visible())
            names.append(record.name());
        return names;
    }

    QTemporaryDir dir;
    QString assetPath = dir.filePath(QStringLiteral("templates.json"));
    DbHelper helper{[this] { return std::optional<QString>(dir.filePath(QStringLiteral("test.db"))); }};
    TemplateService service{helper, assetPath};
};

}

TEST_F(TemplatePickerTest, firstOpeningSeedsAndFiltersByCategoryAndSearch)
{
    service.saveUserTemplate({}, QStringLiteral("{\"v\":2,\"pageProps\":{},\"blocks\":[]}"), QStringLiteral("Mio"), {});
    auto dialog = open();
    EXPECT_FALSE(dialog->isLoading());
    EXPECT_EQ(visibleNames(*dialog), (QStringList{QStringLiteral("Mio"), QStringLiteral("Promozione lampo"),
                                                  QStringLiteral("Webinar"), QStringLiteral("Promozioni · Scuro")}));
    QStringList chipValues;
    for (const auto &chip : dialog->chips())
        chipValues.append(chip.first);
    EXPECT_EQ(chipValues, (QStringList{TemplatePickerDialog::allFilter, TemplatePickerDialog::mineFilter,
                                       QStringLiteral("Promozioni"), QStringLiteral("Eventi e formazione")}));

    dialog->findChild<QPushButton *>(QStringLiteral("chip:Promozioni"))->click();
    EXPECT_EQ(visibleNames(*dialog), (QStringList{QStringLiteral("Promozione lampo"), QStringLiteral("Promozioni · Scuro")}));
    // The search reads the shown name only: not the category, code or subject.
    auto *search = dialog->findChild<QLineEdit *>(QStringLiteral("templateSearch"));
    search->setText(QStringLiteral("  SCURO "));
    EXPECT_EQ(visibleNames(*dialog), QStringList{QStringLiteral("Promozioni · Scuro")});
    search->setText(QStringLiteral("flash"));
    EXPECT_TRUE(dialog->visible().isEmpty());
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("templateHint"))->text(), QStringLiteral("Nessun template trovato."));
    search->clear();
    dialog->setFilter(TemplatePickerDialog::mineFilter);
    EXPECT_EQ(visibleNames(*dialog), QStringList{QStringLiteral("Mio")});
    EXPECT_EQ(dialog->cellOf(dialog->visible().first().id)->findChild<QLabel *>(QStringLiteral("cellCategory"))->text(),
              QStringLiteral("I miei template"));
}

TEST_F(TemplatePickerTest, renameDeleteAndRestoreReloadTheGrid)
{
    auto dialog = open();
    const TemplateRecord webinar = dialog->visible().at(1);
    ASSERT_EQ(webinar.name(), QStringLiteral("Webinar"));
    QStringList prompts;
    dialog->askName = [&](const QString &current) {
        prompts.append(current);
        return std::optional<QString>(QStringLiteral("Il mio webinar"));
    };
    dialog->rename(webinar);
    EXPECT_EQ(prompts, QStringList{QStringLiteral("Webinar")});
    EXPECT_EQ(visibleNames(*dialog).at(1), QStringLiteral("Il mio webinar"));

    // Deleting the last template of the chosen category removes its chip: back to every template.
    dialog->setFilter(QStringLiteral("Eventi e formazione"));
    bool answer = false;
    dialog->confirm = [&](const QString &) { return answer; };
    dialog->remove(dialog->visible().first());
    EXPECT_EQ(dialog->visible().size(), 1);
    answer = true;
    dialog->select(dialog->visible().first().id);
    dialog->remove(dialog->visible().first());
    EXPECT_EQ(dialog->filter(), TemplatePickerDialog::allFilter);
    EXPECT_EQ(visibleNames(*dialog), (QStringList{QStringLiteral("Promozione lampo"), QStringLiteral("Promozioni · Scuro")}));
    EXPECT_FALSE(dialog->selected().has_value());

    dialog->select(dialog->visible().first().id);
    dialog->restoreDefaults();
    EXPECT_EQ(visibleNames(*dialog), (QStringList{QStringLiteral("Promozione lampo"), QStringLiteral("Webinar"),
                                                  QStringLiteral("Promozioni · Scuro")}));
    EXPECT_FALSE(dialog->selected().has_value()) << "restored built-ins have new ids";
    EXPECT_FALSE(dialog->findChild<QPushButton *>(QStringLiteral("useButton"))->isEnabled());
}

TEST_F(TemplatePickerTest, doubleClickReturnsTheTemplateAndEscapeReturnsNothing)
{
    auto dialog = open();
    const TemplateRecord first = dialog->visible().first();
    TemplateGridCell *cell = dialog->cellOf(first.id);
    ASSERT_NE(cell, nullptr);
    QTest::mouseClick(cell, Qt::LeftButton);
    EXPECT_EQ(dialog->selected()->id, first.id);
    // A selection hidden by the search stays usable.
    dialog->findChild<QLineEdit *>(QStringLiteral("templateSearch"))->setText(QStringLiteral("zzz"));
    EXPECT_TRUE(dialog->findChild<QPushButton *>(QStringLiteral("useButton"))->isEnabled());
    dialog->findChild<QLineEdit *>(QStringLiteral("templateSearch"))->clear();
    QTest::mouseDClick(dialog->cellOf(first.id), Qt::LeftButton);
    ASSERT_TRUE(dialog->result().has_value());
    EXPECT_EQ(dialog->result()->jsonBlocks, first.jsonBlocks);

    auto second = open();
    QTest::keyClick(second.get(), Qt::Key_Escape);
    EXPECT_FALSE(second->isVisible());
    EXPECT_FALSE(second->result().has_value());
}

TEST_F(TemplatePickerTest, unreadableAssetShowsTheLoadError)
{
    QFile::remove(assetPath);
    auto dialog = open();
    EXPECT_EQ(dialog->errorText(), QStringLiteral("Impossibile caricare i template."));
    EXPECT_EQ(dialog->chips().size(), 2);
}

TEST_F(TemplatePickerTest, thumbnailsShowEachTemplateAndAreReusedByTheNextOpening)
{
    auto dialog = open();
    TemplateThumbnailRenderer &renderer = TemplateThumbnailRenderer::instance();
    QSignalSpy ready(&renderer, &TemplateThumbnailRenderer::thumbnailReady);
    QList<TemplateGridCell *> cells;
    for (const TemplateRecord &record : dialog->visible())
        cells.append(dialog->cellOf(record.id));
    const auto allDrawn = [&] { return std::all_of(cells.cbegin(), cells.cend(), [](auto *c) { return c->hasThumbnail(); }); };
    while (!allDrawn() && ready.wait(10000)) {
    }
    ASSERT_TRUE(allDrawn());
    // The templates differ only in their text: every picture is its own document, drawn.
    for (int i = 0; i < cells.size(); ++i) {
        SCOPED_TRACE(i);
        const QImage picture = cells[i]->thumbnail();
        EXPECT_EQ(picture.width(), TemplateThumbnailRenderer::storedWidth);
        EXPECT_NE(picture, cells[(i + 1) % cells.size()]->thumbnail());
    }
    const int drawn = renderer.cachedCount();
    auto again = open();
    for (const TemplateRecord &record : again->visible())
        EXPECT_TRUE(again->cellOf(record.id)->hasThumbnail());
    EXPECT_EQ(renderer.cachedCount(), drawn);
    EXPECT_TRUE(renderer.isIdle());
}

TEST_F(TemplatePickerTest, everyColumnFitsTheGridOnceTheScrollBarShows)
{
    OrderedJson templates = OrderedJson::array();
    for (int i = 1; i <= 24; ++i)
        templates.push_back(entry(("t" + std::to_string(i)).c_str(), i));
    QFile file(assetPath);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(Json::dump(OrderedJson{{"version", 1}, {"templates", templates}}));
    file.close();
    auto dialog = open();
    auto *grid = dialog->findChild<QScrollArea *>(QStringLiteral("templateGrid"));
    ASSERT_TRUE(grid->verticalScrollBar()->isVisible());
    QSet<int> columns;
    int rightmost = 0;
    for (const TemplateRecord &record : dialog->visible()) {
        TemplateGridCell *cell = dialog->cellOf(record.id);
        SCOPED_TRACE(record.name().toStdString());
        const int right = cell->mapTo(grid->viewport(), QPoint(cell->width(), 0)).x();
        EXPECT_LE(right, grid->viewport()->width());
        rightmost = std::max(rightmost, right);
        columns.insert(cell->x());
    }
    EXPECT_GE(columns.size(), 3);
    // ...and the columns fill that width (no space left for a cut-off or a missing column).
    EXPECT_GE(rightmost, grid->viewport()->width() - int(columns.size()));
}
