// SPDX-License-Identifier: GPL-3.0-or-later
#include "designer_fixture.h"

#include "core/l10n/i18n.h"

#include "ui/designer/block_design_panel.h"
#include "ui/designer/block_editors.h"
#include "ui/designer/block_properties_toolbar.h"
#include "ui/designer/designer_view_state.h"
#include "ui/designer/floating_editor_panel.h"
#include "ui/designer/page_properties_dialog.h"

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// Adds blocks with known properties, finds an editor's controls by object name and counts in
// `edits` how often the designer state reports a change. The tests compare what a control shows
// with what prop() reads from the block, since the two may differ on purpose.
class FloatingEditorsTest : public DesignerFixture
{
protected:
    void SetUp() override
    {
        DesignerFixture::SetUp();
        // Counts signals, not properties: one update that sets several keys at once can still be a
        // single edit.
        QObject::connect(&builder(), &Notifier::changed, [this] { ++edits; });
    }
    // Without `properties` the block keeps the defaults of its type. An object, even an empty one,
    // replaces them, so `{}` gives a block with nothing set.
    QString add(const QString &type, OrderedJson properties = nullptr)
    {
        builder().insertBlock(type);
        // The id is read from the end of the top level, where a newly inserted block is expected.
        const QString id = topIds().last();
        if (!properties.is_null()) {
            // Start from exactly these properties: the defaults are cleared first.
            OrderedJson cleared = OrderedJson::object();
            // Each present key is set to null and the wanted values are laid over them, so one
            // update does both. With {"height", 20} over a block that has "height" and "color",
            // the update carries height 20 and color null.
            for (const auto &[key, value] : builder().state().blocks.last().properties().items())
                cleared[key] = nullptr;
            for (const auto &[key, value] : properties.items())
                cleared[key] = value;
            builder().updateBlock(id, cleared);
        }
        // Inserting and updating are edits as well; from here on only the test's own count.
        edits = 0;
        return id;
    }
    // Null is returned alike for a missing block, a missing property and one stored as null, so
    // "not set" needs only one check.
    OrderedJson prop(const QString &id, const char *key)
    {
        const auto block = DesignerViewState::findBlockById(builder().state().blocks, id);
        const OrderedJson *value = block ? block->property(key) : nullptr;
        return value ? *value : OrderedJson();
    }
    template<typename W>
    W *control(QWidget *editor, const char *key)
    {
        // Looks through all descendants for a child of type W whose object name is `key`; the
        // tests depend on these names.
        W *found = editor->findChild<W *>(QString::fromLatin1(key));
        // The function returns a value, so a fatal assertion cannot be used here. The name is
        // reported and a null pointer goes back to the caller.
        EXPECT_TRUE(found) << key;
        return found;
    }
    static QString comboText(QComboBox *box) { return box ? box->currentText() : QString(); }
    static QRgb swatchCentre(QToolButton *button)
    {
        // The image can be larger than 20 by 20 on a dense screen, so the middle is taken from its
        // real size. The middle shows the fill, clear of anything drawn along the edge.
        const QImage face = button->icon().pixmap(QSize(20, 20)).toImage();
        return face.pixelColor(face.width() / 2, face.height() / 2).rgba();
    }
    static QString str(const OrderedJson &value) { return value.is_string() ? Json::qstr(value.get<std::string>()) : QString(); }
    // A slider dragged through `values`: pressed, moved, released.
    static void drag(QSlider *slider, std::initializer_list<int> values)
    {
        // While the slider is down its value changes belong to one gesture, and letting go ends
        // it. A plain setValue() without this pair acts like a step by the keyboard.
        slider->setSliderDown(true);
        for (int value : values)
            slider->setValue(value);
        slider->setSliderDown(false);
    }

    int edits = 0;
};

TEST_F(FloatingEditorsTest, aButtonWithoutPropertiesShowsItsDefaultsAndWritesOnlyWhatTheUserChanges)
{
    // The empty object matters: without it the block would carry the defaults of its type, and the
    // toolbar's own fallbacks would not be tested.
    const QString id = add(BlockType::button, OrderedJson::object());
    BlockPropertiesToolbar toolbar(builder(), dialogs, id);
    EXPECT_EQ(control<QLineEdit>(&toolbar, "label")->text(), QStringLiteral("Clicca Qui"));
    EXPECT_EQ(comboText(control<QComboBox>(&toolbar, "align")), QStringLiteral("Centro"));
    EXPECT_EQ(comboText(control<QComboBox>(&toolbar, "fontFamily")), QStringLiteral("Arial"));
    EXPECT_EQ(comboText(control<QComboBox>(&toolbar, "fontSize")), QStringLiteral("14 px"));
    EXPECT_EQ(swatchCentre(control<QToolButton>(&toolbar, "bgColor")), 0xFF3B82F6u);
    EXPECT_TRUE(control<QToolButton>(&toolbar, "isBold")->isChecked());
    EXPECT_FALSE(control<QToolButton>(&toolbar, "isItalic")->isChecked());
    EXPECT_FALSE(control<QToolButton>(&toolbar, "isUnderline")->isChecked());
    EXPECT_EQ(control<QSlider>(&toolbar, "btnPaddingV")->value(), 12);
    EXPECT_EQ(control<QSlider>(&toolbar, "btnPaddingH")->value(), 24);
    EXPECT_EQ(control<QSlider>(&toolbar, "borderRadius")->value(), 5);
    EXPECT_EQ(edits, 0) << "showing writes nothing";

    // Bold is on by default, so the first click must store an explicit false; removing the
    // property would show bold again.
    QTest::mouseClick(control<QToolButton>(&toolbar, "isBold"), Qt::LeftButton);
    EXPECT_EQ(prop(id, "isBold"), false);
    EXPECT_FALSE(control<QToolButton>(&toolbar, "isBold")->isChecked());

    // "Azzera colore" removes the colour; the swatch shows the default again.
    builder().updateBlock(id, {{"bgColor", "#112233"}});
    dialogs.colorAnswer = QColor(Qt::transparent);
    QTest::mouseClick(control<QToolButton>(&toolbar, "bgColor"), Qt::LeftButton);
    // The colour comes back through a coroutine started by the click, so the test runs the event
    // loop until the property changes.
    ASSERT_TRUE(QTest::qWaitFor([&] { return prop(id, "bgColor").is_null(); }));
    // The picker starts from the stored colour, not from the default.
    EXPECT_EQ(dialogs.colorsAsked.last(), QColor(0x11, 0x22, 0x33));
    EXPECT_EQ(swatchCentre(control<QToolButton>(&toolbar, "bgColor")), 0xFF3B82F6u);
    // A chosen colour is written opaque, in upper case.
    dialogs.colorAnswer = QColor(0xab, 0xcd, 0xef, 0x80);
    QTest::mouseClick(control<QToolButton>(&toolbar, "textColor"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return prop(id, "textColor") == "#ABCDEF"; }));
}

TEST_F(FloatingEditorsTest, storedValuesOutsideTheControlsAreShownWithoutBeingRewritten)
{
    // `btnPadding` is the single value that both sliders fall back on when their own keys are
    // missing. Size 15 and this font are not among the choices, so the boxes show their defaults
    // while the block keeps what it has.
    const QString id = add(BlockType::button, {{"btnPadding", 10}, {"fontSize", 15}, {"fontFamily", "Comic Sans"}});
    BlockPropertiesToolbar toolbar(builder(), dialogs, id);
    EXPECT_EQ(control<QSlider>(&toolbar, "btnPaddingV")->value(), 10);
    EXPECT_EQ(control<QSlider>(&toolbar, "btnPaddingH")->value(), 10);
    EXPECT_EQ(comboText(control<QComboBox>(&toolbar, "fontSize")), QStringLiteral("14 px"));
    EXPECT_EQ(comboText(control<QComboBox>(&toolbar, "fontFamily")), QStringLiteral("Arial"));
    EXPECT_EQ(prop(id, "fontSize"), 15);
    // Only the moved side gets a key of its own. The vertical one stays unset and goes on
    // following `btnPadding`, so older blocks are not converted as a whole.
    control<QSlider>(&toolbar, "btnPaddingH")->setValue(30);
    EXPECT_EQ(prop(id, "btnPaddingH"), 30.0);
    EXPECT_EQ(prop(id, "btnPaddingV"), nullptr);

    const QString spacer = add(BlockType::spacer, {{"height", 150}});
    BlockPropertiesToolbar spacerBar(builder(), dialogs, spacer);
    // The slider ends at 100, but the label tells the stored 150; clamping the handle must not
    // write 100 back.
    EXPECT_EQ(control<QSlider>(&spacerBar, "height")->value(), 100);
    EXPECT_EQ(spacerBar.valueLabel(QStringLiteral("height"))->text(), QStringLiteral("150px"));

    // "middle" is no value of this box, which therefore falls back to its first entry.
    const QString columns = add(BlockType::columns, {{"vAlign", "middle"}});
    BlockPropertiesToolbar columnsBar(builder(), dialogs, columns);
    EXPECT_EQ(comboText(control<QComboBox>(&columnsBar, "vAlign")), QStringLiteral("Alto"));
    // add() sets the count to zero, so this covers what happened since the columns block was
    // added, the building of its toolbar included.
    EXPECT_EQ(edits, 0);
}

TEST_F(FloatingEditorsTest, aSliderDragIsOneUndoStep)
{
    const QString id = add(BlockType::spacer, {{"height", 20.0}});
    BlockPropertiesToolbar toolbar(builder(), dialogs, id);
    // The block passes through 30 and 40, but these are not undo steps of their own: a single undo
    // goes from 55 straight to 20.
    drag(control<QSlider>(&toolbar, "height"), {30, 40, 55});
    EXPECT_EQ(prop(id, "height"), 55.0);
    builder().undo();
    EXPECT_EQ(prop(id, "height"), 20.0) << "one undo takes the whole drag back";
    // Steps by the keyboard are steps of their own.
    control<QSlider>(&toolbar, "height")->setValue(21);
    // After the undo the height is 20, then 21 and 22 are two separate steps, so one undo stops at
    // 21.
    control<QSlider>(&toolbar, "height")->setValue(22);
    builder().undo();
    EXPECT_EQ(prop(id, "height"), 21.0);
}

TEST_F(FloatingEditorsTest, pictureSizeFieldsWriteNumbersOrTheirDefaultsAndHideAtFullWidth)
{
    // The height is left out on purpose, so its field shows the default 150 next to the stored
    // width.
    const QString id = add(BlockType::image, {{"url", "https://x.it/a.png"}, {"width", 200.0}});
    BlockPropertiesToolbar toolbar(builder(), dialogs, id);
    QLineEdit *width = control<QLineEdit>(&toolbar, "width");
    EXPECT_EQ(width->text(), QStringLiteral("200"));
    EXPECT_EQ(control<QLineEdit>(&toolbar, "height")->text(), QStringLiteral("150"));
    // With everything selected one Backspace empties the field in a single edit.
    width->selectAll();
    QTest::keyClick(width, Qt::Key_Backspace);
    EXPECT_EQ(prop(id, "width"), 300.0) << "an emptied field writes its default";
    edits = 0;
    // The field itself is still empty, although 300 was stored. If the default were put back into
    // it while typing, these keys would add to "300" instead of making 450.
    QTest::keyClicks(width, QStringLiteral("450"));
    EXPECT_EQ(prop(id, "width"), 450.0);
    EXPECT_EQ(edits, 3) << "4, 45 and 450";

    control<QCheckBox>(&toolbar, "fullWidth")->click();
    EXPECT_EQ(prop(id, "fullWidth"), true);
    // The toolbar is never shown, so isVisible() would be false for every control; isHidden()
    // tells whether this one was hidden explicitly.
    EXPECT_TRUE(width->isHidden());
    EXPECT_TRUE(control<QComboBox>(&toolbar, "align")->isHidden());
    // Changed while the field is hidden: on its return it must read the block again and show 320,
    // not the 450 typed before.
    builder().updateBlock(id, {{"width", 320.0}});
    control<QCheckBox>(&toolbar, "fullWidth")->click();
    EXPECT_FALSE(width->isHidden());
    EXPECT_EQ(width->text(), QStringLiteral("320")) << "shown again with the stored value";
}

// A picture of one opaque colour, encoded in memory. `format` is the name of a Qt image writer, so
// it works only for formats Qt can write.
QByteArray pictureBytes(int width, int height, const char *format)
{
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(QColor(200, 30, 30, 255));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

QImage decodedDataUrl(const OrderedJson &url, QByteArray *format = nullptr)
{
    const QString text = url.is_string() ? Json::qstr(url.get<std::string>()) : QString();
    // Everything after the first comma is taken as base64. Without a comma indexOf() gives -1, the
    // start becomes 0 and the whole text is decoded.
    const QByteArray bytes = QByteArray::fromBase64(text.mid(text.indexOf(QLatin1Char(',')) + 1).toLatin1());
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Found from the bytes themselves, not from the type the address claims, so a wrongly labelled
    // picture is noticed. It is asked before read() moves on through the buffer.
    if (format)
        *format = reader.format();
    return reader.read();
}

TEST_F(FloatingEditorsTest, pickedPicturesAreShrunkAndReencodedGifsKeptAndOtherFilesRefused)
{
    QTemporaryDir dir;
    // Writes the bytes under the test's temporary folder and returns the full path. The QFile is
    // closed as the function ends, so the content is on disk before the toolbar reads it.
    const auto file = [&dir](const QString &name, const QByteArray &bytes) {
        QFile out(dir.filePath(name));
        EXPECT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        return out.fileName();
    };
    const QString id = add(BlockType::image, {{"url", "https://x.it/a.png"}});
    BlockPropertiesToolbar toolbar(builder(), dialogs, id);
    // One whole round of the pick button: sets the file to be chosen, clicks, and waits until the
    // toolbar says that it is done, whether the picture was taken or refused.
    const auto pick = [&](const std::optional<QString> &path) {
        dialogs.fileAnswer = path;
        int finished = 0;
        const auto connection = QObject::connect(&toolbar, &BlockPropertiesToolbar::pictureActionFinished, [&] { ++finished; });
        QTest::mouseClick(control<QToolButton>(&toolbar, "pickImage"), Qt::LeftButton);
        // A cancelled choice is not waited for. The 20 seconds are only an upper limit for reading
        // and encoding a large picture.
        if (path)
            EXPECT_TRUE(QTest::qWaitFor([&] { return finished == 1; }, 20000));
        // The connection holds a reference to the local `finished`, so it must be cut before the
        // function returns; a later pick would otherwise write to a variable that is gone.
        QObject::disconnect(connection);
    };

    // The longer side comes down to 1200 and the shape is kept: 3000 by 2000 times 0.4 is 1200 by
    // 800. The PNG is stored as JPEG.
    pick(file(QStringLiteral("big.png"), pictureBytes(3000, 2000, "PNG")));
    QByteArray format;
    QImage stored = decodedDataUrl(prop(id, "url"), &format);
    EXPECT_TRUE(str(prop(id, "url")).startsWith(QStringLiteral("data:image/jpeg;base64,")));
    EXPECT_EQ(format, "jpeg");
    EXPECT_EQ(stored.size(), QSize(1200, 800));
    EXPECT_FALSE(toolbar.isBusy());
    // The URL field is made anew and shows what was written.
    EXPECT_EQ(control<QLineEdit>(&toolbar, "url")->text(), str(prop(id, "url")));

    // Already small enough, so the size stays; it is not enlarged to 1200, but it is still encoded
    // again as JPEG.
    pick(file(QStringLiteral("small.png"), pictureBytes(800, 600, "PNG")));
    EXPECT_EQ(decodedDataUrl(prop(id, "url"), &format).size(), QSize(800, 600));
    EXPECT_EQ(format, "jpeg");

    // Qt reads GIF but does not write it: the smallest GIF there is, by hand.
    const QByteArray gif = QByteArray::fromHex("47494638396101000100800000000000ffffff21f90401000000002c00000000010001000002024401003b");
    // The extension is in capitals, and the stored bytes must equal the file's. JPEG holds a
    // single still picture, so encoding again would lose an animation.
    pick(file(QStringLiteral("anim.GIF"), gif));
    EXPECT_EQ(str(prop(id, "url")), QStringLiteral("data:image/gif;base64,") + QString::fromLatin1(gif.toBase64()));

    // The name says PNG but the content is plain text, so the content decides. The block keeps the
    // GIF from the step before.
    const OrderedJson before = prop(id, "url");
    pick(file(QStringLiteral("notes.png"), QByteArray("just some text")));
    EXPECT_EQ(prop(id, "url"), before) << "a file that is no picture is refused";

    edits = 0;
    pick(std::nullopt);
    EXPECT_EQ(edits, 0);
    EXPECT_FALSE(toolbar.isBusy());
    // The busy sign must be gone, not merely hidden, when nothing is being worked on.
    EXPECT_FALSE(toolbar.findChild<QWidget *>(QStringLiteral("pictureBusy")));
}

TEST_F(FloatingEditorsTest, editingAPictureHandsItsBytesToTheImageEditor)
{
    const QByteArray png = pictureBytes(40, 30, "PNG");
    const QString id = add(BlockType::image, {{"url", Json::str(QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64()))}});
    BlockPropertiesToolbar toolbar(builder(), dialogs, id);
    // These bytes are no real JPEG: the editor's result is stored as it comes, without being
    // decoded again, under the JPEG type.
    dialogs.editAnswer = QByteArray("edited-jpeg");
    QCoro::Task<> editing = toolbar.cropImage(str(prop(id, "url")));
    // Runs the event loop until the task ends, so the checks after it see the finished write.
    QCoro::waitFor(std::move(editing));
    ASSERT_EQ(dialogs.edited.size(), 1);
    EXPECT_EQ(dialogs.edited.first(), png);
    EXPECT_EQ(prop(id, "url"), Json::str(QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(QByteArray("edited-jpeg").toBase64())));

    // An address that cannot be had, no address, or one of another kind: the editor never opens.
    edits = 0;
    // The test provides no bytes for the https address, so its download comes back empty.
    for (const char *url : {"https://x.it/404.png", "", "ftp://x.it/a.png"}) {
        QCoro::Task<> again = toolbar.cropImage(QString::fromLatin1(url));
        QCoro::waitFor(std::move(again));
    }
    // Still the one call from the first part; none of the three addresses added another.
    EXPECT_EQ(dialogs.edited.size(), 1);
    EXPECT_EQ(edits, 0);
    EXPECT_FALSE(toolbar.isBusy());
}

TEST_F(FloatingEditorsTest, theDesignPanelShowsStoredValuesAndWritesSubmittedNumbersExactly)
{
    // The radius lies above what the controls can show. The first colour has no "#" and begins
    // with its alpha: 80 is the alpha, ff0000 the red. The short form "#abc" is accepted as well.
    const QString id = add(BlockType::spacer, {{"borderRadius", 75}, {"backgroundColor", "80ff0000"}, {"borderLeftColor", "#abc"}});
    BlockDesignPanel panel(builder(), dialogs, id);
    // One stored 75 is shown three ways: the slider stops at 50 and the drawn corner at 30, while
    // the field and the label give the real number.
    EXPECT_EQ(control<QSlider>(&panel, "borderRadiusSlider")->value(), 50);
    EXPECT_EQ(control<QLineEdit>(&panel, "borderRadius")->text(), QStringLiteral("75"));
    EXPECT_EQ(panel.centre()->shownRadius(), 30);
    EXPECT_EQ(panel.centre()->radiusLabel()->text(), QStringLiteral("R: 75px"));
    EXPECT_EQ(panel.centre()->fill().alpha(), 0x80);
    EXPECT_FALSE(panel.centre()->removeButton()->isHidden());
    // An unset colour is marked as empty, so it looks different from one that has been chosen.
    EXPECT_TRUE(control<QToolButton>(&panel, "borderTopColor")->property("empty").toBool());
    EXPECT_FALSE(control<QToolButton>(&panel, "borderLeftColor")->property("empty").toBool());
    EXPECT_EQ(comboText(control<QComboBox>(&panel, "borderTopStyle")), QStringLiteral("―"));
    EXPECT_EQ(control<QLineEdit>(&panel, "paddingTop")->text(), QStringLiteral("0"));

    QLineEdit *width = control<QLineEdit>(&panel, "borderTopWidth");
    // setText() alone submits nothing; the Return key does, so each call stands for one finished
    // entry.
    const auto submit = [&](const QString &typed) {
        width->setText(typed);
        QTest::keyClick(width, Qt::Key_Return);
    };
    submit(QStringLiteral("abc"));
    EXPECT_EQ(edits, 0);
    EXPECT_EQ(width->text(), QStringLiteral("abc")) << "the typed text stays";
    // Spaces around the number are dropped and a negative one is accepted as it is.
    submit(QStringLiteral(" -3 "));
    EXPECT_EQ(prop(id, "borderTopWidth"), -3.0);
    submit(QStringLiteral("2.5"));
    EXPECT_EQ(prop(id, "borderTopWidth"), 2.5);
    // The block keeps 2.5, but the field shows whole numbers only, so the text is no measure of
    // what is stored.
    EXPECT_EQ(width->text(), QStringLiteral("2"));

    drag(control<QSlider>(&panel, "borderRadiusSlider"), {40, 12});
    EXPECT_EQ(prop(id, "borderRadius"), 12.0);
    EXPECT_EQ(control<QLineEdit>(&panel, "borderRadius")->text(), QStringLiteral("12"));

    // Changing the index from code does not emit activated(), which Qt keeps for a choice made by
    // the user, so the test emits it itself. Index 2 is the dotted line.
    control<QComboBox>(&panel, "borderLeftStyle")->setCurrentIndex(2);
    Q_EMIT control<QComboBox>(&panel, "borderLeftStyle")->activated(2);
    EXPECT_EQ(prop(id, "borderLeftStyle"), "dotted");

    dialogs.colorAnswer = QColor(Qt::transparent);
    QTest::mouseClick(control<QToolButton>(&panel, "borderLeftColor"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return prop(id, "borderLeftColor").is_null(); }));
    EXPECT_TRUE(control<QToolButton>(&panel, "borderLeftColor")->property("empty").toBool());
    dialogs.colorAnswer = QColor(0x10, 0x20, 0x30);
    QTest::mouseClick(panel.centre()->backgroundButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return prop(id, "backgroundColor") == "#102030"; }));
    // The picker was opened with the old colour including its half alpha, read from "80ff0000";
    // the new one is written without alpha.
    EXPECT_EQ(dialogs.colorsAsked.last(), QColor(0xff, 0, 0, 0x80));
    // Removing the background also hides the button that removes it, since there is nothing left
    // to take away.
    QTest::mouseClick(panel.centre()->removeButton(), Qt::LeftButton);
    EXPECT_TRUE(prop(id, "backgroundColor").is_null());
    EXPECT_TRUE(panel.centre()->removeButton()->isHidden());
}

// The square's side marks are translated, and a long translation of a mark or of the background
// button widens the square rather than hiding the left and right marks under the button.
TEST(DesignCentreSquareTest, sideMarksAreTranslatedAndStayClearOfTheBackgroundButton)
{
    // Builds the translations for one language. A null `background` leaves out the entry for
    // "Sfondo", so only the side marks change, as in the Swahili case.
    const auto table = [](const char *background, const char *left, const char *right) {
        I18n::Table result{{QStringLiteral("sx"), QString::fromUtf8(left)}, {QStringLiteral("dx"), QString::fromUtf8(right)}};
        if (background)
            result.insert(QStringLiteral("Sfondo"), QString::fromUtf8(background));
        return result;
    };
    const struct
    {
        const char *language;
        I18n::Table table;
    } cases[] = {
        {"Italian", {}},
        {"German", table("Hintergrundfarbe", "links", "rechts")},
        {"Swahili", table(nullptr, "kushoto", "kulia")},
        {"Arabic", table("الخلفية", "يسار", "يمين")},
    };
    for (const auto &[language, translations] : cases) {
        SCOPED_TRACE(language);
        // Set before the square is built, so that it is made with this language in force.
        I18n::instance().setTables(translations, {});
        DesignCentreSquare square;
        QFont markFont = square.font();
        // The marks are measured in the square's own font at 9 pixels; a wider translation needs a
        // wider area than the Italian "sx" and "dx".
        markFont.setPixelSize(9);
        const QRect button = square.backgroundButton()->geometry();
        // 106 is the least width; longer words may only make the square grow.
        EXPECT_GE(square.width(), 106);
        EXPECT_TRUE(square.rect().contains(button));
        for (const auto &[edge, key] : {std::pair{Qt::LeftEdge, "sx"}, std::pair{Qt::RightEdge, "dx"}}) {
            const QRect mark = square.sideMarkArea(edge);
            EXPECT_TRUE(square.rect().contains(mark)) << key;
            EXPECT_GE(mark.width(), QFontMetrics(markFont).horizontalAdvance(I18n::tr(QString::fromLatin1(key)))) << key;
        }
        // QRect::right() is the last column inside the rectangle, so the strict comparison means
        // that mark and button share no column.
        EXPECT_LT(square.sideMarkArea(Qt::LeftEdge).right(), button.left());
        EXPECT_GT(square.sideMarkArea(Qt::RightEdge).left(), button.right());
    }
    // The tables belong to the whole process, so they are emptied again; otherwise the tests that
    // follow would see Arabic texts.
    I18n::instance().setTables({}, {});
}

TEST_F(FloatingEditorsTest, pagePropertiesReachTheCanvasAndTheEmail)
{
    add(BlockType::text);
    DesignerViewState &state = view->viewState();
    // The changes go to the view state itself instead of a recorder, so the canvas and the HTML
    // can be checked. The colour picker is left empty because no colour is picked here.
    PagePropertiesDialog dialog(state.page, state.page.hasContainer(),
                                [&state](const OrderedJson &change) { state.applyPagePropertiesChange(change); }, {});
    dialog.slider(QStringLiteral("pagePadding"))->setValue(44);
    EXPECT_EQ(canvas().cardRect().top(), 44);
    EXPECT_TRUE(builder().generateHtml(state.pagePropsMap()).contains(QStringLiteral("44px")));
    QTest::mouseClick(dialog.withoutCard(), Qt::LeftButton);
    EXPECT_EQ(state.page.canvasWidthMode, 2);
    // The canvas does not take its new width at once, so the test waits. `width` is worked out
    // once by the caller, before the wait begins.
    const auto cardWidthBecomes = [this](double width) {
        return QTest::qWaitFor([&] { return canvas().cardRect().width() == width; });
    };
    // Without the card the content fills the visible area less the padding of 44 on both sides: a
    // viewport of 1000 would give 912.
    EXPECT_TRUE(cardWidthBecomes(view->canvasArea()->viewport()->width() - 2 * 44)) << canvas().cardRect().width();
    EXPECT_EQ(builder().pageProps()["containerBgColor"], 0);
    QTest::mouseClick(dialog.withCard(), Qt::LeftButton);
    // With the card back the width is a fixed 600, no longer tied to the viewport, and the card's
    // background colour is set again.
    EXPECT_TRUE(cardWidthBecomes(600)) << canvas().cardRect().width();
    EXPECT_EQ(builder().pageProps()["containerBgColor"], std::int64_t(0xFFFEFEFE));
}

TEST_F(FloatingEditorsTest, theScreenShowsTheToolbarAndPanelOfTheBlockBeingEdited)
{
    // The editors have to be installed in the view first; the checks below look for them inside
    // it.
    DesignerBlockEditors::install(*view);
    const QString button = add(BlockType::button);
    const QString text = add(BlockType::text);
    // Editing starts through the view state, not by a click, and the screen must follow with both
    // the toolbar and the panel.
    view->viewState().editBlock(button);
    ASSERT_TRUE(view->floatingToolbar());
    EXPECT_TRUE(view->floatingToolbar()->findChild<BlockPropertiesToolbar *>());
    EXPECT_TRUE(view->findChild<BlockDesignPanel *>());
    // Deleting the block hides its editors.
    view->viewState().releaseBlock(button);
    builder().removeBlock(button);
    // Lets the pending events run, so the screen can react to the removal before it is checked.
    QTest::qWait(0);
    // The toolbar may be gone altogether or still exist but be hidden; both are fine.
    EXPECT_FALSE(view->floatingToolbar() && view->floatingToolbar()->isVisible());
    // After a deleted block another one can still be edited: its panel has to appear as usual.
    view->viewState().editBlock(text);
    EXPECT_TRUE(view->findChild<BlockDesignPanel *>());
}

}
