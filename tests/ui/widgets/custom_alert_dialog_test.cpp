// SPDX-License-Identifier: GPL-3.0-or-later
#include <QApplication>
#include <QCheckBox>
#include <QCoroTask>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollArea>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include "core/constants/app_constants.h"
#include "core/l10n/i18n.h"
#include "ui/theme/app_icons.h"
#include "ui/theme/app_theme.h"
#include "ui/shell/about_app_dialog.h"
#include "ui/widgets/custom_alert_dialog.h"
#include "ui/widgets/dialog_prompts.h"
#include "ui/widgets/progress_card.h"
#include "ui/contacts/country_picker_sheet.h"

namespace {

CustomAlertDialog::Inputs basicInputs()
{
    CustomAlertDialog::Inputs in;
    in.icon = AppIcons::icon(AppIcons::Glyph::infoOutline, Qt::white);
    in.title = QStringLiteral("Titolo");
    return in;
}

// A frame with a body, as every dialog has one.
std::unique_ptr<CustomAlertDialog> frame(CustomAlertDialog::Inputs in = basicInputs())
{
    auto dialog = std::make_unique<CustomAlertDialog>(std::move(in));
    dialog->setContent(new QLabel(QStringLiteral("Corpo")));
    return dialog;
}

std::string hex(const QColor &c)
{
    return c.name(QColor::HexArgb).toUpper().toStdString();
}

// The colour in the middle of a rendered widget, away from its border and label.
QColor fillOf(QWidget *w)
{
    w->ensurePolished();
    w->resize(w->sizeHint());
    return w->grab().toImage().pixelColor(4, w->height() / 2);
}

class CustomAlertDialogTest : public ::testing::Test
{
protected:
    void SetUp() override { AppTheme::install(AppTheme::lightTheme()); }
    void TearDown() override
    {
        AppTheme::install(AppTheme::lightTheme());
        I18n::instance().setTables({}, {});
    }
    // Opens the dialog (run(), no nested loop in the dialog) and runs `step` once it is on
    // screen; returns the code run() completed with.
    static int runWith(CustomAlertDialog &dialog, const std::function<void()> &step)
    {
        QTimer::singleShot(0, &dialog, [&dialog, step] {
            if (QTest::qWaitForWindowExposed(&dialog))
                step();
            // Whatever the step did, make sure the dialog closes.
            QTimer::singleShot(200, &dialog, [&dialog] {
                if (dialog.isVisible())
                    dialog.done(42);
            });
        });
        return QCoro::waitFor(dialog.run());
    }
};

}

// Escape and the cross close the dialog as a cancellation; with the close button turned off
// neither exists nor works.
TEST_F(CustomAlertDialogTest, escapeAndCloseButtonFollowShowCloseButton)
{
    {
        auto dialog = frame();
        EXPECT_EQ(runWith(*dialog, [&] { QTest::keyClick(dialog.get(), Qt::Key_Escape); }), int(QDialog::Rejected));
    }
    {
        auto dialog = frame();
        auto *close = dialog->findChild<QToolButton *>(QStringLiteral("dialogCloseButton"));
        ASSERT_NE(close, nullptr);
        EXPECT_EQ(runWith(*dialog, [close] { QTest::mouseClick(close, Qt::LeftButton); }), int(QDialog::Rejected));
    }
    {
        CustomAlertDialog::Inputs in = basicInputs();
        in.showCloseButton = false;
        auto dialog = frame(std::move(in));
        EXPECT_EQ(dialog->findChild<QToolButton *>(QStringLiteral("dialogCloseButton")), nullptr);
        EXPECT_EQ(runWith(*dialog, [&] { QTest::keyClick(dialog.get(), Qt::Key_Escape); }), 42)
            << "Escape must not close a dialog without a close button";
    }
}

// A press outside a dialog closes it only where its caller allows it; while the dialog is open
// the window behind it gets neither the click nor the keys, and a press inside the dialog or in
// a question it asks keeps it open.
TEST_F(CustomAlertDialogTest, aClickOutsideClosesTheDialogOnlyWhereItsCallerAllowsIt)
{
    QWidget window;
    auto *behind = new QPushButton(QStringLiteral("Dietro"), &window);
    auto *typing = new QLineEdit(&window);
    typing->move(0, 60);
    window.resize(600, 400);
    window.show();
    QSignalSpy pressed(behind, &QPushButton::clicked);
    const auto opened = [&](bool outsideCloses) {
        CustomAlertDialog::Inputs in = basicInputs();
        in.closesOnOutsideClick = outsideCloses;
        auto dialog = std::make_unique<CustomAlertDialog>(std::move(in), &window);
        dialog->setContent(new QLabel(QStringLiteral("Corpo")));
        return dialog;
    };

    auto allowed = opened(true);
    EXPECT_EQ(runWith(*allowed, [&] {
                  QTest::keyClicks(typing, QStringLiteral("abc"));
                  QTest::mouseClick(behind, Qt::LeftButton);
              }),
              int(QDialog::Rejected));
    EXPECT_EQ(pressed.count(), 0) << "the click that closed the dialog must not reach the window";
    EXPECT_TRUE(typing->text().isEmpty()) << "keys must not reach the window behind the dialog";

    auto inside = opened(true);
    EXPECT_EQ(runWith(*inside, [&] {
                  QTest::mouseClick(inside->findChild<QLabel *>(QStringLiteral("dialogTitle")), Qt::LeftButton);
                  CustomAlertDialog question(basicInputs(), inside.get());
                  question.setContent(new QLabel(QStringLiteral("Domanda")));
                  question.show();
                  QTest::mouseClick(question.findChild<QLabel *>(QStringLiteral("dialogTitle")), Qt::LeftButton);
              }),
              42);

    auto heldOff = opened(true);
    EXPECT_EQ(runWith(*heldOff, [&] {
                  heldOff->setClosesOnOutsideClick(false);
                  QTest::mouseClick(behind, Qt::LeftButton);
              }),
              42);
    EXPECT_EQ(pressed.count(), 0) << "a dialog that holds outside clicks off still keeps them from the window";

    auto modal = opened(false);
    EXPECT_EQ(runWith(*modal, [&] { QTest::mouseClick(&window, Qt::LeftButton, {}, QPoint(300, 300)); }), 42);
    EXPECT_TRUE(modal->isModal());
}

// run() completes with the code of the button that closed the dialog, and DialogHandle frees
// the dialog only once the awaiting coroutine is done with it.
TEST_F(CustomAlertDialogTest, runCompletesWithTheClosingCodeAndTheHandleFreesTheDialogAfterwards)
{
    QWidget window;
    window.show();
    QPointer<CustomAlertDialog> opened;
    const auto ask = [&]() -> QCoro::Task<QString> {
        DialogHandle dialog(new CustomAlertDialog(basicInputs(), &window));
        auto *field = dialog->setContent(new QLabel);
        auto *yes = dialog->addAction(new QPushButton(QStringLiteral("Sì")));
        QObject::connect(yes, &QPushButton::clicked, dialog.get(), [&dialog, field] {
            field->setText(QStringLiteral("confermato"));
            dialog->done(7);
        });
        opened = dialog.get();
        QTimer::singleShot(0, yes, &QPushButton::click);
        const int code = co_await dialog->run();
        co_return QString::number(code) + QLatin1Char(' ') + field->text();
    };
    EXPECT_EQ(QCoro::waitFor(ask()), QStringLiteral("7 confermato"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return opened.isNull(); }));
}

// A dialog that goes with its window while a coroutine awaits it ends the await as rejected, with
// nothing chosen, on a later turn of the event loop: the awaiting code neither waits for good
// (its frame and all it holds would be lost) nor goes on inside the window's destructor.
TEST_F(CustomAlertDialogTest, aDialogDestroyedWithItsWindowEndsTheAwaitAsRejectedOnALaterTurn)
{
    struct Case
    {
        const char *name;
        QCoro::Task<QString> (*ask)(QWidget *window);
        QString outcome;
    };
    const Case cases[] = {
        {"frame",
         [](QWidget *window) -> QCoro::Task<QString> {
             DialogHandle dialog(new CustomAlertDialog(basicInputs(), window));
             dialog->setContent(new QLabel(QStringLiteral("Corpo")));
             const int code = co_await dialog->run();
             co_return QString::number(code) + (dialog.get() ? QStringLiteral(" kept") : QStringLiteral(" gone"));
         },
         QStringLiteral("0 gone")},
        {"frame closed by a click outside",
         [](QWidget *window) -> QCoro::Task<QString> {
             CustomAlertDialog::Inputs inputs = basicInputs();
             inputs.closesOnOutsideClick = true;
             DialogHandle dialog(new CustomAlertDialog(std::move(inputs), window));
             const int code = co_await dialog->run();
             co_return QString::number(code) + (dialog.get() ? QStringLiteral(" kept") : QStringLiteral(" gone"));
         },
         QStringLiteral("0 gone")},
        {"file",
         [](QWidget *window) -> QCoro::Task<QString> {
             QCoro::Task<std::optional<QString>> asking =
                 DialogPrompts::standard().openFilePath(QStringLiteral("Apri"), {QStringLiteral("*.txt")}, window);
             const std::optional<QString> path = co_await std::move(asking);
             co_return path.value_or(QStringLiteral("none"));
         },
         QStringLiteral("none")},
        {"country",
         [](QWidget *window) -> QCoro::Task<QString> {
             const std::optional<CountriesData::Country> country = co_await CountryPickerSheet::choose(window);
             co_return country ? country->name : QStringLiteral("none");
         },
         QStringLiteral("none")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto window = std::make_unique<QWidget>();
        window->resize(800, 600);
        window->show();
        std::optional<QString> outcome;
        QObject receiver;
        QCoro::connect(c.ask(window.get()), &receiver, [&outcome](const QString &value) { outcome = value; });
        QDialog *open = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] {
            for (QDialog *dialog : window->findChildren<QDialog *>())
                if (dialog->isVisible())
                    open = dialog;
            return open != nullptr;
        }));
        window.reset();
        EXPECT_FALSE(outcome.has_value()); // not inside the destructor
        EXPECT_TRUE(QTest::qWaitFor([&] { return outcome.has_value(); }, 5000));
        EXPECT_EQ(outcome.value_or(QStringLiteral("still waiting")).toStdString(), c.outcome.toStdString());
    }
}

// A progress card that goes with its window before its first paint ends the wait for it (with no
// card), and a guard over a card that went meanwhile leaves it alone.
TEST_F(CustomAlertDialogTest, aProgressCardThatGoesWithItsWindowEndsTheWaitAndItsGuardLeavesIt)
{
    auto window = std::make_unique<QWidget>();
    window->show();
    std::optional<bool> cardHandedBack;
    QObject receiver;
    QCoro::connect(ProgressCard::open(QStringLiteral("Attendere..."), window.get()), &receiver,
                   [&cardHandedBack](ProgressCard *card) { cardHandedBack = card != nullptr; });
    window.reset();
    EXPECT_TRUE(QTest::qWaitFor([&] { return cardHandedBack.has_value(); }, 5000));
    EXPECT_EQ(cardHandedBack, std::optional<bool>(false));

    const auto cardsLeft = [] {
        int cards = 0;
        for (QWidget *widget : QApplication::topLevelWidgets())
            cards += qobject_cast<ProgressCard *>(widget) ? 1 : 0;
        return cards;
    };
    for (const bool windowGoesFirst : {false, true}) {
        SCOPED_TRACE(windowGoesFirst ? "window goes first" : "guard ends first");
        window = std::make_unique<QWidget>();
        window->show();
        {
            ProgressCard::Guard guard(new ProgressCard(QStringLiteral("Attendere..."), window.get()));
            EXPECT_EQ(cardsLeft(), 1);
            if (windowGoesFirst)
                window.reset();
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return cardsLeft() == 0; }));
        window.reset();
    }
}

// A wrapping title asks for a narrow width of its own; in a wide dialog it still keeps one line,
// and in a narrow one it wraps.
TEST_F(CustomAlertDialogTest, aTitleKeepsOneLineWhileTheDialogHasRoom)
{
    struct Case
    {
        int maxWidth;
        bool oneLine;
    };
    for (const Case c : {Case{1100, true}, Case{360, false}}) {
        CustomAlertDialog::Inputs in = basicInputs();
        in.title = QStringLiteral("Gestione Account Mittenti e caselle dei ritorni");
        in.subtitle = QStringLiteral("Una riga di spiegazione sotto il titolo, lunga quanto basta.");
        in.maxWidth = c.maxWidth;
        auto dialog = frame(in);
        dialog->show();
        auto *title = dialog->findChild<QLabel *>(QStringLiteral("dialogTitle"));
        const int lineHeight = title->fontMetrics().lineSpacing();
        EXPECT_EQ(title->height() < 2 * lineHeight, c.oneLine) << c.maxWidth;
    }
}

// The frame's views go where the frame puts them, and each setter hands the view back typed.
TEST_F(CustomAlertDialogTest, viewsTakeTheirPlacesInTheFrame)
{
    CustomAlertDialog dialog(basicInputs());
    QCheckBox *leading = dialog.setActionsLeading(new QCheckBox(QStringLiteral("Non mostrare più")));
    QLabel *logo = dialog.setHeaderLeading(new QLabel(QStringLiteral("logo")));
    QLabel *badge = dialog.setTitleTrailing(new QLabel(QStringLiteral("beta")));
    QLabel *below = dialog.setHeaderBottom(new QLabel(QStringLiteral("sotto")));
    QLabel *body = dialog.setContent(new QLabel(QStringLiteral("Corpo")));
    dialog.show();
    auto *header = dialog.findChild<QFrame *>(QStringLiteral("dialogHeader"));
    auto *title = dialog.findChild<QLabel *>(QStringLiteral("dialogTitle"));
    EXPECT_EQ(dialog.findChild<QLabel *>(QStringLiteral("dialogIconBox")), nullptr) << "the leading view replaces the icon box";
    for (QWidget *view : {static_cast<QWidget *>(logo), static_cast<QWidget *>(badge), static_cast<QWidget *>(below)})
        EXPECT_TRUE(header->isAncestorOf(view));
    EXPECT_LT(logo->geometry().right(), title->geometry().left());
    EXPECT_EQ(badge->geometry().left() - title->geometry().right() - 1, 12);
    EXPECT_GT(below->geometry().top(), title->geometry().bottom());
    EXPECT_TRUE(dialog.findChild<QScrollArea *>(QStringLiteral("dialogBody"))->isAncestorOf(body));
    EXPECT_TRUE(dialog.findChild<QFrame *>(QStringLiteral("dialogActionBar"))->isAncestorOf(leading));
}

// The header stands in for the title bar: dragging it moves the dialog, and every other kind
// of event the header gets (hover, paint, resize) passes through the drag handling untouched.
TEST_F(CustomAlertDialogTest, draggingTheHeaderMovesTheDialog)
{
    auto dialog = frame();
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
    auto *header = dialog->findChild<QFrame *>(QStringLiteral("dialogHeader"));
    const QPoint start = dialog->pos();
    const QPoint grip = header->rect().center();
    QTest::mousePress(header, Qt::LeftButton, {}, grip);
    QMouseEvent move(QEvent::MouseMove, QPointF(grip + QPoint(40, 25)), QPointF(header->mapToGlobal(grip + QPoint(40, 25))),
                     Qt::NoButton, Qt::LeftButton, {});
    QApplication::sendEvent(header, &move);
    QTest::mouseRelease(header, Qt::LeftButton, {}, grip + QPoint(40, 25));
    EXPECT_EQ(dialog->pos(), start + QPoint(40, 25));
    QEvent hover(QEvent::HoverMove);
    QApplication::sendEvent(header, &hover);
    header->resize(header->size() + QSize(1, 1));
    header->repaint();
    EXPECT_EQ(dialog->pos(), start + QPoint(40, 25));
}

// The action bar exists only with actions or a leading view; actions sit at the right end,
// 12 points apart; a leading view sits at the left.
TEST_F(CustomAlertDialogTest, actionBarLayout)
{
    {
        auto dialog = frame();
        EXPECT_EQ(dialog->findChild<QFrame *>(QStringLiteral("dialogActionBar")), nullptr);
    }
    {
        auto dialog = frame();
        auto *leading = dialog->setActionsLeading(new QCheckBox(QStringLiteral("Non mostrare più")));
        dialog->show();
        auto *bar = dialog->findChild<QFrame *>(QStringLiteral("dialogActionBar"));
        ASSERT_NE(bar, nullptr);
        EXPECT_LT(leading->geometry().left(), bar->width() / 4);
    }
    {
        auto dialog = frame();
        QList<QPushButton *> buttons;
        for (const char *label : {"Uno", "Due", "Tre"})
            buttons.append(dialog->addAction(new QPushButton(QString::fromLatin1(label))));
        dialog->show();
        auto *bar = dialog->findChild<QFrame *>(QStringLiteral("dialogActionBar"));
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(buttons[1]->geometry().left() - buttons[0]->geometry().right() - 1, 12);
        EXPECT_EQ(buttons[2]->geometry().left() - buttons[1]->geometry().right() - 1, 12);
        EXPECT_EQ(bar->width() - buttons[2]->geometry().right() - 1, 24) << "last action at the right end";
    }
}

// The header colour: the theme's own unless the caller asks for a colour of its own.
TEST_F(CustomAlertDialogTest, headerColourRule)
{
    struct Row
    {
        const char *name;
        ThemeData theme;
        std::optional<QColor> requested;
        QRgb expected;
    } rows[] = {
        {"light, none", AppTheme::lightTheme(), std::nullopt, 0xFF3B82F6},
        {"dark, light header asked", AppTheme::darkTheme(), QColor::fromRgba(0xFF3B82F6), 0xFF18181B},
        {"dark, midnight header asked", AppTheme::darkTheme(), QColor::fromRgba(0xFF0F172A), 0xFF18181B},
        {"midnight, none", AppTheme::midnightTheme(), std::nullopt, 0xFF0F172A},
        {"light, midnight header asked", AppTheme::lightTheme(), QColor::fromRgba(0xFF0F172A), 0xFF3B82F6},
        {"light, red", AppTheme::lightTheme(), QColor::fromRgba(0xFFDC2626), 0xFFDC2626},
        {"dark, red", AppTheme::darkTheme(), QColor::fromRgba(0xFFDC2626), 0xFFDC2626},
        {"midnight, red", AppTheme::midnightTheme(), QColor::fromRgba(0xFFDC2626), 0xFFDC2626},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        AppTheme::install(row.theme);
        CustomAlertDialog::Inputs in = basicInputs();
        in.headerColor = row.requested;
        auto dialog = frame(std::move(in));
        EXPECT_EQ(hex(dialog->headerColor()), hex(QColor::fromRgba(row.expected)));
        auto *header = dialog->findChild<QFrame *>(QStringLiteral("dialogHeader"));
        dialog->show();
        EXPECT_EQ(hex(header->grab().toImage().pixelColor(header->width() / 2, 4)), hex(QColor::fromRgba(row.expected)));
    }
}

// The cancel button takes the theme of its context, and the light look without one; both
// standard buttons read their labels through the translation.
TEST_F(CustomAlertDialogTest, standardButtonsColoursAndTranslatedLabels)
{
    AppTheme::install(AppTheme::darkTheme());
    QWidget context;
    std::unique_ptr<QPushButton> noContext(CustomAlertDialog::cancelButton({}));
    std::unique_ptr<QPushButton> dark(CustomAlertDialog::cancelButton({}, &context));
    EXPECT_EQ(hex(fillOf(noContext.get())), "#FFFFFFFF");
    EXPECT_EQ(hex(fillOf(dark.get())), "#FF27272A");
    AppTheme::install(AppTheme::midnightTheme());
    std::unique_ptr<QPushButton> midnight(CustomAlertDialog::cancelButton({}, &context));
    EXPECT_EQ(hex(fillOf(midnight.get())), "#FF334155");
    std::unique_ptr<QPushButton> remove(CustomAlertDialog::deleteButton({}));
    EXPECT_EQ(hex(fillOf(remove.get())), "#FFDC2626");

    EXPECT_EQ(noContext->text(), QStringLiteral("Annulla"));
    EXPECT_EQ(remove->text(), QStringLiteral("Elimina"));
    I18n::instance().setTables({{QStringLiteral("Annulla"), QStringLiteral("Cancel")},
                                {QStringLiteral("Elimina"), QStringLiteral("Delete")}},
                               {});
    int pressed = 0;
    std::unique_ptr<QPushButton> cancel(CustomAlertDialog::cancelButton([&pressed] { ++pressed; }));
    std::unique_ptr<QPushButton> del(CustomAlertDialog::deleteButton({}, AppIcons::icon(AppIcons::Glyph::trash, Qt::white)));
    EXPECT_EQ(cancel->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(del->text(), QStringLiteral("Delete"));
    EXPECT_FALSE(del->icon().isNull());
    QTest::mouseClick(cancel.get(), Qt::LeftButton);
    EXPECT_EQ(pressed, 1);
    std::unique_ptr<QPushButton> labelled(CustomAlertDialog::cancelButton({}, nullptr, QStringLiteral("Chiudi")));
    EXPECT_EQ(labelled->text(), QStringLiteral("Chiudi"));
}

// A title takes one line while the header has room for it, and wraps inside the header (never
// under the close button) when it has not.
TEST_F(CustomAlertDialogTest, aTitleWrapsOnlyWhenTheHeaderHasNoRoomForIt)
{
    const struct
    {
        QString title;
        int width;
        bool oneLine;
    } cases[] = {
        {QStringLiteral("Campagne programmate scadute"), 560, true},
        {QStringLiteral("Invio programmato non eseguito"), 480, true},
        {QStringLiteral("Campagne programmate in attesa di invio nella cartella dei clienti lombardi"), 480, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.title.toStdString());
        CustomAlertDialog::Inputs in = basicInputs();
        in.title = c.title;
        in.maxWidth = c.width;
        auto dialog = frame(std::move(in));
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog.get()));
        auto *title = dialog->findChild<QLabel *>(QStringLiteral("dialogTitle"));
        auto *close = dialog->findChild<QToolButton *>(QStringLiteral("dialogCloseButton"));
        const int line = title->fontMetrics().lineSpacing();
        EXPECT_EQ(title->height() < 2 * line, c.oneLine) << title->height() << " px for lines of " << line;
        EXPECT_LT(title->geometry().right(), close->geometry().left());
        EXPECT_GE(title->height(), title->heightForWidth(title->width())) << "every line is shown";
    }
}

// Titles from outside stay plain text.
TEST_F(CustomAlertDialogTest, titleAndSubtitleArePlainText)
{
    CustomAlertDialog::Inputs in = basicInputs();
    in.title = QStringLiteral("<i>mario@example.com</i>");
    in.subtitle = QStringLiteral("<b>x</b>");
    auto dialog = frame(std::move(in));
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("dialogTitle"))->textFormat(), Qt::PlainText);
    EXPECT_EQ(dialog->findChild<QLabel *>(QStringLiteral("dialogSubtitle"))->textFormat(), Qt::PlainText);
}

// The About box: logo instead of the icon box, product name, version and date, four links in
// order; a click outside leaves it open, Escape closes it.
TEST_F(CustomAlertDialogTest, aboutBoxContentAndClosing)
{
    QMainWindow window;
    window.resize(900, 700);
    window.show();
    AboutAppDialog dialog(&window);
    EXPECT_NE(dialog.findChild<QLabel *>(QStringLiteral("aboutLogo")), nullptr);
    EXPECT_EQ(dialog.findChild<QLabel *>(QStringLiteral("dialogIconBox")), nullptr);
    EXPECT_EQ(dialog.findChild<QLabel *>(QStringLiteral("dialogTitle"))->text(), AppConstants::appName);
    const QString subtitle = dialog.findChild<QLabel *>(QStringLiteral("dialogSubtitle"))->text();
    EXPECT_EQ(subtitle, QStringLiteral("Versione %1\nPubblicato il %2")
                            .arg(AppConstants::appVersionShort(), AppConstants::releaseDateFormatted()));
    EXPECT_EQ(dialog.findChild<QFrame *>(QStringLiteral("dialogActionBar")), nullptr);

    QStringList addresses;
    for (auto *tile : dialog.findChildren<AboutLinkTile *>())
        addresses.append(tile->address());
    EXPECT_EQ(addresses, (QStringList{AppConstants::softwareUrl(), AppConstants::producerUrl(),
                                      AppConstants::termsUrl(), AppConstants::privacyUrl()}));
    EXPECT_FALSE(dialog.findChild<QLabel *>(QStringLiteral("aboutRights"))->text().isEmpty());

    bool stayedOpen = false;
    const int result = runWith(dialog, [&] {
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(10, 10));
        stayedOpen = dialog.isVisible();
        QTest::keyClick(&dialog, Qt::Key_Escape);
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(result, int(QDialog::Rejected));

    // Addresses that are not URLs are ignored without a word.
    AboutAppDialog::_open(QStringLiteral("not a url"));
    AboutAppDialog::_open(QString());
}
