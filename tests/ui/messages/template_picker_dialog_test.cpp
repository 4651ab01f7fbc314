// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/widgets/answering_prompts.h"
#include "core/database/db_helper.h"
#include "core/foundation/app_exception.h"
#include "core/foundation/json.h"
#include "core/l10n/i18n.h"
#include "core/state/template_library_notifier.h"
#include "core/services/template_service.h"
#include "ui/messages/template_list_model.h"
#include "ui/preview/template_thumbnail_renderer.h"
#include "ui/theme/app_theme.h"
#include "ui/widgets/app_notify.h"
#include "ui/widgets/busy_spinner.h"
#include "ui/messages/template_grid_view.h"
#include "ui/messages/template_picker_dialog.h"
#include "support/open_dialog.h"

#include <QAbstractItemModelTester>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Builds one template of the asset around its code: entry("webinar", 2) gives the subject "Oggetto
// webinar", the order 2 and a document whose text is <p>webinar</p>. Two entries with different
// codes therefore differ in their text, and the thumbnail test needs that to tell the pictures
// apart.
OrderedJson entry(const char *code, int order)
{
    // The empty child list is spelled OrderedJson::array() because a pair of empty braces would
    // not produce a JSON array.
    OrderedJson text = {{"id", "t1"}, {"type", "text"}, {"properties", {{"content", std::string("<p>") + code + "</p>"}}},
                        {"children", OrderedJson::array()}};
    // The braces around text make blocks an array of one element, while the braced name and value
    // pairs become objects.
    return {{"code", code}, {"subject", std::string("Oggetto ") + code}, {"order", order},
            {"json", {{"v", 2}, {"pageProps", {{"canvasWidthMode", 0}}}, {"blocks", {text}}}}};
}

// The library over the test's own service; its listing can be made to fail.
class ServiceStore : public TemplateServiceStore
{
public:
    using TemplateServiceStore::TemplateServiceStore;
    // Read at each loadLibrary call, so a test can let the first load succeed and set this
    // afterwards to break the following ones.
    bool failListing = false;

    // Throws before the base class is reached, so while the flag is set nothing is listed and
    // nothing is seeded either. Otherwise seedDefaults is passed on unchanged.
    TemplateLibrary loadLibrary(bool seedDefaults) override
    {
        if (failListing)
            throw AppException(QStringLiteral("disk I/O error"));
        return TemplateServiceStore::loadLibrary(seedDefaults);
    }
};

// Runs the picker over a real service and database in a temporary directory; only the user's
// answers are replaced, by prompts. GoogleTest builds a new fixture for each test, so each one
// starts with an unseeded database. The members depend on the ones above them (directory, paths,
// helper, service, store, library, spy), so their declaration order must be kept: it is also the
// construction order, and destruction runs backwards.
class TemplatePickerTest : public ::testing::Test
{
protected:
    // Prepares the asset before a dialog exists, because the built-in templates are read from it
    // when the library is first loaded.
    void SetUp() override
    {
        // A fatal failure here makes GoogleTest skip the test body, so no test runs without its
        // directory.
        ASSERT_TRUE(dir.isValid());
        // The I18n instance is shared by the whole process. Emptying its tables keeps the Italian
        // texts expected below independent of a language set earlier.
        I18n::instance().setTables({}, {});
        // These codes appear in the grid as "Promozione lampo", "Webinar" and "Promozioni ·
        // Scuro", in the order given by the numbers.
        writeAsset({entry("flash_sale", 1), entry("webinar", 2), entry("v2_promo_dark", 3)});
    }

    // Replaces the whole asset, so a test may call it again after SetUp, provided it does so
    // before the first opening. A failed assertion leaves only this helper, not the test that
    // called it.
    void writeAsset(const OrderedJson &templates)
    {
        QFile file(assetPath);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // The file is closed when it goes out of scope, which flushes the text to disk before the
        // service reads it.
        file.write(Json::dump(OrderedJson{{"version", 1}, {"templates", templates}}));
    }

    // The picker on screen, once the library has been read.
    std::unique_ptr<TemplatePickerDialog> open()
    {
        auto dialog = std::make_unique<TemplatePickerDialog>(library, prompts);
        // The spy is connected before the dialog is shown, so the signal that ends the load cannot
        // be missed.
        QSignalSpy loaded(&library, &Notifier::changed);
        dialog->show();
        // EXPECT is used because the ASSERT macros cannot return from a function with a return
        // value. After a timeout the caller still gets a dialog, one whose library may not be
        // loaded.
        EXPECT_TRUE(loaded.wait(5000));
        return dialog;
    }

    // Gives the names in grid order with the current category and search applied, so one
    // comparison checks both the content and the order.
    static QStringList visibleNames(const TemplatePickerDialog &dialog)
    {
        QStringList names;
        for (const TemplateRecord &record : dialog.visible())
            names.append(record.name());
        return names;
    }

    // Finds a cell by the template's id, because its row changes with the filter and with reloads.
    // A template that is not shown gives an invalid index, whose data reads as false, zero or
    // empty. Look the cell up again after a change rather than keeping the index.
    static QModelIndex cellOf(const TemplatePickerDialog &dialog, qint64 id)
    {
        QAbstractItemModel *shown = dialog.grid()->model();
        for (int row = 0; row < shown->rowCount(); ++row)
            if (shown->index(row, 0).data(TemplateListModel::IdRole).toLongLong() == id)
                return shown->index(row, 0);
        return {};
    }

    // Declared first and so destroyed last: the directory is removed after the objects that use
    // its files are gone.
    QTemporaryDir dir;
    QString assetPath = dir.filePath(QStringLiteral("templates.json"));
    // The helper asks for the path through this callback, which reads dir through the captured
    // this.
    DbHelper helper{[this] { return std::optional<QString>(dir.filePath(QStringLiteral("test.db"))); }};
    TemplateService service{helper, assetPath};
    ServiceStore store{service};
    TemplateLibraryNotifier library{store};
    AnsweringPrompts prompts;
    // Connected as soon as the library exists, so its count covers the failures of the whole test.
    QSignalSpy failures{&library, &Notifier::operationFailed};
};

}

TEST_F(TemplatePickerTest, firstOpeningSeedsAndFiltersByCategoryAndSearch)
{
    // Saved before the first opening, which shows that a table already holding a user template is
    // still seeded, and that the user's template is listed ahead of the built-ins.
    service.saveUserTemplate({}, QStringLiteral("{\"v\":2,\"pageProps\":{},\"blocks\":[]}"), QStringLiteral("Mio"), {});
    auto dialog = open();
    // Checks the model's signals and indexes during the filter changes below and aborts the test
    // at the first inconsistency.
    QAbstractItemModelTester tester(dialog->grid()->model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_FALSE(dialog->isLoading());
    EXPECT_EQ(visibleNames(*dialog), (QStringList{QStringLiteral("Mio"), QStringLiteral("Promozione lampo"),
                                                  QStringLiteral("Webinar"), QStringLiteral("Promozioni · Scuro")}));
    QStringList chipValues;
    for (const auto &chip : dialog->chips())
        chipValues.append(chip.first);
    // Two fixed chips come first, then one for each category in use. Flash sale and dark promo
    // share "Promozioni", so three built-ins add two chips, four in total.
    EXPECT_EQ(chipValues, (QStringList{TemplateLibraryNotifier::allFilter, TemplateLibraryNotifier::mineFilter,
                                       QStringLiteral("Promozioni"), QStringLiteral("Eventi e formazione")}));

    // The chip buttons are found by object name, which is "chip:" followed by the filter value.
    auto *promotions = dialog->findChild<QPushButton *>(QStringLiteral("chip:Promozioni"));
    promotions->click();
    EXPECT_TRUE(promotions->isChecked());
    EXPECT_EQ(visibleNames(*dialog), (QStringList{QStringLiteral("Promozione lampo"), QStringLiteral("Promozioni · Scuro")}));
    // The search reads the shown name only: not the category, code or subject.
    dialog->searchField()->setText(QStringLiteral("  SCURO "));
    // The search ignores case and surrounding spaces and works within the chosen category.
    EXPECT_EQ(visibleNames(*dialog), QStringList{QStringLiteral("Promozioni · Scuro")});
    dialog->searchField()->setText(QStringLiteral("flash"));
    // "flash" occurs in the code flash_sale and in the subject "Oggetto flash_sale", but in no
    // shown name.
    EXPECT_TRUE(dialog->visible().isEmpty());
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("templateHint"))->text(), QStringLiteral("Nessun template trovato."));
    dialog->searchField()->clear();
    // Setting the filter from code must move the checked state of the chips just as a click does.
    dialog->setFilter(TemplateLibraryNotifier::mineFilter);
    EXPECT_FALSE(promotions->isChecked());
    EXPECT_EQ(visibleNames(*dialog), QStringList{QStringLiteral("Mio")});
    EXPECT_EQ(cellOf(*dialog, dialog->visible().first().id).data(TemplateListModel::CategoryRole).toString(),
              QStringLiteral("I miei template"));
}

// The dialog is on screen with its spinner before the library is read and seeded, which runs
// behind it once it has been painted.
TEST_F(TemplatePickerTest, showsAtOnceWithTheSpinnerAndLoadsBehindIt)
{
    // Built here rather than with open(), which returns only after the load and would hide the
    // state under test.
    TemplatePickerDialog dialog(library, prompts);
    QSignalSpy loaded(&library, &Notifier::changed);
    dialog.show();
    // No event loop has run since show(), so the checks from here to the wait see the dialog
    // before its deferred load.
    EXPECT_TRUE(dialog.isLoading());
    EXPECT_TRUE(dialog.spinner()->isVisible());
    EXPECT_EQ(helper.database().scalar(QStringLiteral("SELECT COUNT(*) FROM TE01_TEMPLATES")).toInt(), 0)
        << "nothing is seeded before the dialog shows";

    // Waiting runs the event loop, which lets the dialog paint and then load.
    ASSERT_TRUE(loaded.wait(5000));
    EXPECT_FALSE(dialog.isLoading());
    EXPECT_FALSE(dialog.spinner()->isVisible());
    EXPECT_EQ(dialog.visible().size(), 3);
}

TEST_F(TemplatePickerTest, renameDeleteAndRestoreReloadTheGrid)
{
    auto dialog = open();
    // A copy, because the visible list changes with the reload that follows the rename.
    const TemplateRecord webinar = dialog->visible().at(1);
    ASSERT_EQ(webinar.name(), QStringLiteral("Webinar"));
    prompts.nameAnswer = QStringLiteral("Il mio webinar");
    // QCoro::waitFor runs an event loop until the coroutine has finished, so the next checks see
    // the reloaded grid.
    QCoro::waitFor(dialog->rename(webinar));
    // The prompt was offered the old name, and the renamed template keeps its place at index 1.
    EXPECT_EQ(prompts.named, QStringList{QStringLiteral("Webinar")});
    EXPECT_EQ(visibleNames(*dialog).at(1), QStringLiteral("Il mio webinar"));

    // Deleting the last template of the chosen category removes its chip: back to every template.
    dialog->setFilter(QStringLiteral("Eventi e formazione"));
    // A declined confirmation must leave the category's single template in place.
    prompts.confirmAnswer = false;
    QCoro::waitFor(dialog->remove(dialog->visible().first()));
    EXPECT_EQ(dialog->visible().size(), 1);
    prompts.confirmAnswer = true;
    // Selected first, so that the deletion has a selection to clear.
    dialog->select(dialog->visible().first().id);
    QCoro::waitFor(dialog->remove(dialog->visible().first()));
    EXPECT_EQ(dialog->filter(), TemplateLibraryNotifier::allFilter);
    EXPECT_EQ(visibleNames(*dialog), (QStringList{QStringLiteral("Promozione lampo"), QStringLiteral("Promozioni · Scuro")}));
    EXPECT_FALSE(dialog->selected().has_value());

    dialog->select(dialog->visible().first().id);
    QCoro::waitFor(dialog->restoreDefaults());
    // The titles include the declined deletion, hence two deletions and one restore.
    EXPECT_EQ(prompts.confirmed, (QStringList{QStringLiteral("Elimina template"), QStringLiteral("Elimina template"),
                                              QStringLiteral("Ripristina template predefiniti")}));
    // The restore brings back "Webinar" under its original name, undoing both the rename and the
    // deletion.
    EXPECT_EQ(visibleNames(*dialog), (QStringList{QStringLiteral("Promozione lampo"), QStringLiteral("Webinar"),
                                                  QStringLiteral("Promozioni · Scuro")}));
    EXPECT_FALSE(dialog->selected().has_value()) << "restored built-ins have new ids";
    EXPECT_FALSE(dialog->useButton()->isEnabled());
    EXPECT_EQ(failures.count(), 0);
}

// The restore's toast says what the user will find: success only when the restored library
// could be read again, the failure (and the grid's error) otherwise.
TEST_F(TemplatePickerTest, restoreReportsSuccessOnlyWhenTheLibraryReadsBack)
{
    QWidget window;
    window.show();
    // The host is static state that outlives this test, so it is reset at the end, before window
    // is destroyed.
    AppNotify::setHost(&window);
    // Reduces the toasts to pairs of type and message, which can be compared as one list.
    const auto toasts = [] {
        QList<QPair<NotifyType, QString>> shown;
        for (const NotifyItem &item : AppNotify::items())
            shown.append({item.type, item.message});
        return shown;
    };
    auto dialog = open();
    QCoro::waitFor(dialog->restoreDefaults());
    EXPECT_EQ(toasts(), (QList<QPair<NotifyType, QString>>{{NotifyType::success, QStringLiteral("Template predefiniti ripristinati.")}}));

    // Set only after a successful opening and restore, so the second restore fails at the listing.
    store.failListing = true;
    QCoro::waitFor(dialog->restoreDefaults());
    EXPECT_EQ(toasts().size(), 1) << "no second success";
    // Fatal, because the next line reads the first recorded failure and there must be one.
    ASSERT_EQ(failures.count(), 1);
    EXPECT_EQ(failures.first().first().toString(), QStringLiteral("Impossibile ripristinare i template predefiniti."));
    // Two texts are expected for one failure: the signal names the restore that failed, while the
    // grid shows that its templates could not be loaded.
    EXPECT_EQ(dialog->errorText(), QStringLiteral("Impossibile caricare i template."));
    AppNotify::setHost(nullptr);
}

// A rename or a delete the database refuses is reported and leaves the grid as it was.
TEST_F(TemplatePickerTest, aRefusedWriteIsReportedAndTheGridStays)
{
    auto dialog = open();
    const QStringList shown = visibleNames(*dialog);
    // Removing the table under the open dialog makes the next update and delete fail with real SQL
    // errors.
    helper.database().execute(QStringLiteral("DROP TABLE TE01_TEMPLATES"));
    prompts.nameAnswer = QStringLiteral("Nuovo");
    QCoro::waitFor(dialog->rename(dialog->visible().first()));
    // No confirmation answer is set in this test, so the deletion reaches the database only
    // because the prompts agree by default.
    QCoro::waitFor(dialog->remove(dialog->visible().first()));
    // One report for each refused write.
    EXPECT_EQ(failures.count(), 2);
    EXPECT_EQ(visibleNames(*dialog), shown);
    EXPECT_TRUE(dialog->isVisible());
}

TEST_F(TemplatePickerTest, aClickSelectsADoubleClickReturnsTheTemplateAndEscapeReturnsNothing)
{
    auto dialog = open();
    const TemplateRecord first = dialog->visible().first();
    TemplateGridView *grid = dialog->grid();
    // The point is in viewport coordinates, and the mouse events go to the viewport because that
    // is the widget of an item view that receives them. It is used again once the search is
    // cleared, when the cell is back in its place.
    const QPoint centre = grid->visualRect(cellOf(*dialog, first.id)).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centre);
    EXPECT_EQ(dialog->selected()->id, first.id);
    EXPECT_TRUE(cellOf(*dialog, first.id).data(TemplateListModel::SelectedRole).toBool());
    // A selection hidden by the search stays usable.
    dialog->searchField()->setText(QStringLiteral("zzz"));
    EXPECT_TRUE(dialog->useButton()->isEnabled());
    dialog->searchField()->clear();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, centre);
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, centre);
    // Fatal, because the next line dereferences the result.
    ASSERT_TRUE(dialog->result().has_value());
    EXPECT_EQ(dialog->result()->jsonBlocks, first.jsonBlocks);

    auto second = open();
    // Sent to the dialog itself, so the key does not depend on which child has the focus.
    QTest::keyClick(second.get(), Qt::Key_Escape);
    EXPECT_FALSE(second->isVisible());
    EXPECT_FALSE(second->result().has_value());
}

// The picker goes with the window it was opened over while its caller awaits it: the caller
// gets no template (and reads nothing from the dialog that is gone).
TEST_F(TemplatePickerTest, aPickerThatGoesWithItsWindowHandsBackNoTemplate)
{
    auto window = std::make_unique<QWidget>();
    window->show();
    // The outer optional tells whether the callback has run, the inner one whether it brought a
    // template. With a single optional, "not answered yet" and "answered with none" would look the
    // same.
    std::optional<std::optional<TemplateRecord>> outcome;
    QObject receiver;
    // Runs the callback when the task completes, with receiver as its context object. The test
    // itself does not block here, so it can destroy the window while the task is pending.
    QCoro::connect(TemplatePickerDialog::ask(library, window.get()), &receiver,
                   [&outcome](const std::optional<TemplateRecord> &record) { outcome = record; });
    // The window may go only once the dialog is open, otherwise the case under test would not
    // arise.
    ASSERT_NE(waitForOpenDialog<TemplatePickerDialog>(), nullptr);
    // Destroying the window destroys the dialog it owns.
    window.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 5000));
    // The left side is tested first, so the inner optional is not read when no answer has come.
    EXPECT_TRUE(outcome.has_value() && !outcome->has_value());
}

TEST_F(TemplatePickerTest, theZoomButtonOfAHoveredCellPreviewsAndTheMenuOffersEveryAction)
{
    auto dialog = open();
    const TemplateRecord webinar = dialog->visible().at(1);
    TemplateGridView *grid = dialog->grid();
    const QModelIndex cell = cellOf(*dialog, webinar.id);
    // The button's rectangle is available before the mouse is over the cell, so the pointer can be
    // aimed at it.
    const QPoint zoom = grid->partRect(cell, TemplateGridView::Part::zoom).center();
    // The button belongs to a hovered cell, so the pointer has to move there before the click.
    QTest::mouseMove(grid->viewport(), zoom);
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, zoom);
    EXPECT_EQ(prompts.previewed, QStringList{QStringLiteral("Anteprima template")});
    // A click on the zoom button also selects its template.
    EXPECT_EQ(dialog->selected()->id, webinar.id);
    EXPECT_TRUE(dialog->isVisible()) << "a preview closed without choosing leaves the picker open";

    // The caller owns the returned menu, hence the unique_ptr.
    std::unique_ptr<QMenu> menu(dialog->menuFor(webinar));
    QStringList entries;
    for (const QAction *action : menu->actions())
        entries.append(action->text());
    // The order matters below, where index 1 is taken to be "Anteprima".
    EXPECT_EQ(entries, (QStringList{QStringLiteral("Usa template"), QStringLiteral("Anteprima"), QStringLiteral("Rinomina"),
                                    QStringLiteral("Elimina")}));
    prompts.previewAnswer = true;
    menu->actions().at(1)->trigger();
    // Triggering an action gives no task to wait for, so the result is polled while the event loop
    // runs.
    EXPECT_TRUE(QTest::qWaitFor([&] { return dialog->result().has_value(); }));
    EXPECT_EQ(dialog->result()->id, webinar.id);
}

TEST_F(TemplatePickerTest, unreadableAssetShowsTheLoadError)
{
    // Removed before the first opening, because the asset is read when the library is seeded.
    QFile::remove(assetPath);
    auto dialog = open();
    EXPECT_EQ(dialog->errorText(), QStringLiteral("Impossibile caricare i template."));
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("templateError"))->text(), QStringLiteral("Impossibile caricare i template."));
    // With no template loaded there are no categories, which leaves the two fixed chips.
    EXPECT_EQ(dialog->chips().size(), 2);
}

TEST_F(TemplatePickerTest, thumbnailsShowEachTemplateAndAreReusedByTheNextOpening)
{
    auto dialog = open();
    // The renderer is shared by the whole process, so its cache outlives a dialog.
    TemplateThumbnailRenderer &renderer = TemplateThumbnailRenderer::instance();
    QSignalSpy ready(&renderer, &TemplateThumbnailRenderer::thumbnailReady);
    // A picture that has not been drawn yet comes back as a null image.
    const auto pictures = [](const TemplatePickerDialog &picker) {
        QList<QImage> images;
        for (const TemplateRecord &record : picker.visible())
            images.append(cellOf(picker, record.id).data(TemplateListModel::ThumbnailRole).value<QImage>());
        return images;
    };
    const auto allDrawn = [&] {
        const QList<QImage> images = pictures(*dialog);
        return std::none_of(images.cbegin(), images.cend(), [](const QImage &image) { return image.isNull(); });
    };
    // The condition is tested before waiting, since pictures may have finished before the spy was
    // connected. The loop ends when all are drawn or when ten seconds pass without a signal, and
    // the assertion below tells the two apart.
    while (!allDrawn() && ready.wait(10000)) {
    }
    ASSERT_TRUE(allDrawn());
    // The templates differ only in their text: every picture is its own document, drawn.
    const QList<QImage> drawn = pictures(*dialog);
    for (int i = 0; i < drawn.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(drawn[i].width(), TemplateThumbnailRenderer::storedWidth);
        // Compares each picture with the next, wrapping at the end: for three pictures the pairs
        // are 0-1, 1-2 and 2-0, which are all there are.
        EXPECT_NE(drawn[i], drawn[(i + 1) % drawn.size()]);
    }
    const int cached = renderer.cachedCount();
    auto again = open();
    // The second dialog must show the same pictures. The unchanged cache size and the idle
    // renderer then show that nothing had to be drawn again.
    EXPECT_TRUE(QTest::qWaitFor([&] { return pictures(*again) == drawn; }, 2000));
    EXPECT_EQ(renderer.cachedCount(), cached);
    EXPECT_TRUE(renderer.isIdle());
}

TEST_F(TemplatePickerTest, everyColumnFitsTheGridOnceTheScrollBarShows)
{
    OrderedJson templates = OrderedJson::array();
    // Enough templates to overflow the grid's height and bring up the vertical scroll bar.
    for (int i = 1; i <= 24; ++i)
        templates.push_back(entry(("t" + std::to_string(i)).c_str(), i));
    // Overwrites the three templates of SetUp before anything has been seeded.
    writeAsset(templates);
    auto dialog = open();
    TemplateGridView *grid = dialog->grid();
    // Fatal, because the widths checked below mean something only with the bar taking up room.
    ASSERT_TRUE(grid->verticalScrollBar()->isVisible());
    QSet<int> columns;
    int rightmost = 0;
    for (const TemplateRecord &record : dialog->visible()) {
        const QRect cell = grid->visualRect(cellOf(*dialog, record.id));
        SCOPED_TRACE(record.name().toStdString());
        // QRect::right() is the last pixel inside, so one is added to get the edge: a cell at 0
        // that is 200 wide has right() 199 and its edge at 200.
        EXPECT_LE(cell.right() + 1, grid->viewport()->width());
        rightmost = std::max(rightmost, cell.right() + 1);
        // Cells of one column share their x, so the set's size is the number of columns.
        columns.insert(cell.x());
    }
    EXPECT_GE(columns.size(), 3);
    // ...and the columns fill that width (no space left for a cut-off or a missing column).
    EXPECT_GE(rightmost, grid->viewport()->width() - int(columns.size()));
}

// The menu's glyphs stand out from the menu in every theme (they were slate on slate in
// midnight).
TEST_F(TemplatePickerTest, menuGlyphsAreLegibleInEveryTheme)
{
    // Relative luminance as WCAG defines it: each sRGB channel is made linear, then weighted.
    // Black gives 0 and white gives 1.
    const auto luminance = [](const QColor &c) {
        const auto channel = [](float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
        return 0.2126f * channel(c.redF()) + 0.7152f * channel(c.greenF()) + 0.0722f * channel(c.blueF());
    };
    auto dialog = open();
    const TemplateRecord record = dialog->visible().first();
    for (const ThemeData &theme : {AppTheme::lightTheme(), AppTheme::darkTheme(), AppTheme::midnightTheme()}) {
        SCOPED_TRACE(theme.name.toStdString());
        // Installed before the menu is built, so that its icons are made under this theme.
        AppTheme::install(theme);
        std::unique_ptr<QMenu> menu(dialog->menuFor(record));
        const QColor background = AppTheme::dropdownBackgroundColor(theme);
        for (const QAction *action : menu->actions()) {
            SCOPED_TRACE(action->text().toStdString());
            // The glyph is drawn in one colour: its most opaque pixel shows it best.
            const QImage glyph = action->icon().pixmap(20, 20).toImage();
            // Starts with alpha 0, so the first pixel with any opacity replaces it. Partly covered
            // edge pixels lose to the solid ones.
            QColor ink(Qt::transparent);
            for (int y = 0; y < glyph.height(); ++y)
                for (int x = 0; x < glyph.width(); ++x)
                    if (glyph.pixelColor(x, y).alpha() > ink.alpha())
                        ink = glyph.pixelColor(x, y);
            // An empty or very faint icon stops the test here, before a contrast is computed from
            // a meaningless colour.
            ASSERT_GT(ink.alpha(), 128);
            const float lighter = std::max(luminance(ink), luminance(background));
            const float darker = std::min(luminance(ink), luminance(background));
            // The WCAG contrast ratio, which asks at least 3 to 1 for graphics. White on black
            // gives 1.05 / 0.05 = 21.
            EXPECT_GE((lighter + 0.05f) / (darker + 0.05f), 3.0f);
        }
    }
    // The installed theme applies to the whole application, so the tests that follow get the light
    // one.
    AppTheme::install(AppTheme::lightTheme());
}
