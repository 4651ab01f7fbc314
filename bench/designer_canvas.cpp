// SPDX-License-Identifier: GPL-3.0-or-later
// The message designer on a 50-block message (five columns blocks, ten pictures): the frame
// time of selecting a block, of changing one property (one character typed into a field of a
// floating editor), and of dragging a block across the list, each the event's handling plus a
// full repaint of the canvas on screen; and the HTML and advice that the screen works out once
// typing pauses; typing in place in a text block, making its selection longer, and writing it
// back into the block; the card changing width, at once and in its motion.
#include "bench_util.h"
#include "core/designer/message_advice.h"
#include "core/state/builder_notifier.h"
#include "core/state/provider_scope.h"
#include "app/application_designer_services.h"
#include "core/services/app_services.h"
#include "ui/designer/block_builder_view.h"
#include "ui/designer/block_editors.h"
#include "ui/designer/inline_text_editing.h"
#include "ui/designer/canvas_pictures.h"
#include "ui/designer/designer_canvas.h"
#include "ui/designer/designer_dialogs.h"
#include "ui/designer/designer_services.h"
#include "ui/designer/designer_view_state.h"

#include <QApplication>
#include <QBuffer>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QVariantAnimation>

namespace {

class NoNetwork : public PictureSource
{
public:
    QCoro::Task<QByteArray> fetch(QUrl) override { co_return QByteArray(); }
};

std::string pictureUrl(int seed)
{
    QImage image(600, 300, QImage::Format_RGB32);
    QPainter painter(&image);
    painter.fillRect(image.rect(), QColor::fromHsv(seed * 36 % 360, 160, 220));
    painter.setPen(Qt::white);
    painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("Foto %1").arg(seed));
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", 85);
    return "data:image/jpeg;base64," + bytes.toBase64().toStdString();
}

QString paragraph(int seed)
{
    QStringList words;
    for (int i = 0; i < 60; ++i)
        words << QStringLiteral("parola%1").arg((seed * 7 + i) % 97);
    return QStringLiteral("<p>") + words.join(u' ') + QStringLiteral(" <b>grassetto</b> e <i>corsivo</i>.</p>");
}

void fill(BuilderNotifier &builder)
{
    // 50 top-level blocks: 15 texts, 10 pictures, 10 buttons, 10 spacers, 5 columns holding a
    // text and a button each.
    int picture = 0;
    for (int i = 0; i < 50; ++i) {
        const int kind = i % 10;
        const QString type = kind < 3 ? QStringLiteral("text") : kind < 5 ? QStringLiteral("image")
                           : kind < 7 ? QStringLiteral("button") : kind < 9 ? QStringLiteral("spacer")
                                                                          : QStringLiteral("columns");
        builder.insertBlock(type);
        const QString id = builder.state().blocks.last().id();
        if (type == QLatin1String("text"))
            builder.updateBlock(id, {{"content", paragraph(i).toStdString()}, {"isPlaceholder", false},
                                     {"borderTopWidth", 1}, {"borderTopColor", "#CBD5E1"}, {"borderTopStyle", "dashed"}});
        else if (type == QLatin1String("image"))
            builder.updateBlock(id, {{"url", pictureUrl(picture++)}, {"fullWidth", true}});
        else if (type == QLatin1String("columns")) {
            builder.insertBlockToColumn(id, 0, QStringLiteral("text"));
            builder.insertBlockToColumn(id, 1, QStringLiteral("button"));
            const MailBlock columns = builder.state().blocks.last();
            builder.updateBlock(columns.children().at(0).id(), {{"content", paragraph(i + 1).toStdString()},
                                                               {"isPlaceholder", false}});
        }
    }
}

// One frame: the event's handling, then the canvas painted again, synchronously.
double frame(DesignerCanvas &canvas, const std::function<void()> &event)
{
    QElapsedTimer timer;
    timer.start();
    event();
    canvas.repaint();
    return timer.nsecsElapsed() / 1e6;
}

void report(const char *label, std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    const double p95 = times[std::min(times.size() - 1, size_t(times.size() * 0.95))];
    std::printf("%-44s median %7.3f ms, p95 %7.3f ms, max %7.3f ms (%zu frames; budget 16 ms)\n", label,
                times[times.size() / 2], p95, times.back(), times.size());
}

}

int main(int argc, char **argv)
{
    const PrivateHome home;
    QApplication app(argc, argv);
    AppServices services;
    ProviderScope scope;
    corvane::ApplicationDesignerServices designer(services);
    StandardDesignerDialogs dialogs(scope, designer); // never opened here
    NoNetwork network;
    BuilderNotifier &builder = scope.read(builderProvider);
    benchMedianMs("fill the message (50 blocks)", 1, [&] { fill(builder); });

    BlockBuilderView view(scope, dialogs, network);
    view.resize(1366, 768);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view))
        return 1;
    QTest::qWaitFor([&] { return view.pictures().pending() == 0; }, 20000);
    DesignerCanvas &canvas = *view.canvas();
    benchMedianMs("first layout and paint", 5, [&] {
        canvas.relayout();
        canvas.repaint();
    });

    const QList<MailBlock> blocks = builder.state().blocks;
    QScrollArea *area = view.canvasArea();
    std::vector<double> select;
    for (int round = 0; round < 4; ++round)
        for (int i = 0; i < 50; i += 2) {
            const QRectF rect = canvas.blockRect(blocks[i].id());
            area->ensureVisible(int(rect.center().x()), int(rect.center().y()));
            select.push_back(frame(canvas, [&] { QTest::mouseClick(&canvas, Qt::LeftButton, {}, rect.center().toPoint()); }));
        }
    report("select a block (click)", select);

    // One character more in a property of the selected text block, as a field of a floating
    // editor writes it: one undo step, one layout, one paint.
    const QString text = blocks[10].id();
    view.viewState().selectBlock(text);
    area->ensureVisible(0, int(canvas.blockRect(text).center().y()));
    std::vector<double> typing;
    std::string content = paragraph(3).toStdString();
    for (int i = 0; i < 120; ++i) {
        content.insert(content.size() - 4, 1, char('a' + i % 26));
        typing.push_back(frame(canvas, [&] { builder.updateBlock(text, {{"content", content}}); }));
    }
    report("type one character into a property", typing);

    // The card changing width, as each frame of its motion to a new width chip (or a window
    // being resized in the full width) lays every block out at the new width.
    view.viewState().chooseWidthMode(2);
    QTest::qWait(2 * DesignerCanvas::cardMotionMs);
    std::vector<double> widths;
    const int areaWidth = area->viewport()->width();
    for (int step = 1; step <= 60; ++step)
        widths.push_back(frame(canvas, [&] { canvas.setAreaWidth(areaWidth - 4 * step); }));
    canvas.setAreaWidth(areaWidth);
    view.viewState().chooseWidthMode(0);
    QTest::qWait(2 * DesignerCanvas::cardMotionMs);
    report("card width changing (per frame)", widths);

    // The phone preview switched on and off: the choice itself, then each frame of the card's
    // 200 ms motion to the new width, stepped as the animation steps it (every 16 ms).
    auto *motion = canvas.findChild<QVariantAnimation *>(QString(), Qt::FindDirectChildrenOnly);
    std::vector<double> choices;
    std::vector<double> motionFrames;
    for (int round = 0; round < 10; ++round)
        for (const bool phone : {true, false}) {
            choices.push_back(frame(canvas, [&] {
                view.viewState().choosePhonePreview(phone);
                motion->pause();
            }));
            for (int t = 16; t <= DesignerCanvas::cardMotionMs; t += 16)
                motionFrames.push_back(frame(canvas, [&] { motion->setCurrentTime(t); }));
            motion->stop();
            motion->setCurrentTime(DesignerCanvas::cardMotionMs); // at rest at the new width
        }
    report("choose the phone preview or leave it", choices);
    report("card moving to its new width (per frame)", motionFrames);

    // A block dragged by its handle from the top of the list to its end.
    std::vector<double> drag;
    area->verticalScrollBar()->setValue(0);
    const QString first = builder.state().blocks.first().id();
    view.viewState().selectBlock(first);
    QRectF handle;
    for (const auto &[action, rect] : canvas.actionButtons(first))
        if (action == DesignerCanvas::Action::drag)
            handle = rect;
    QTest::mousePress(&canvas, Qt::LeftButton, {}, handle.center().toPoint());
    const int height = canvas.height();
    for (int y = int(handle.center().y()); y < height - 130; y += 12)
        drag.push_back(frame(canvas, [&] { QTest::mouseMove(&canvas, QPoint(int(handle.center().x()), y)); }));
    QTest::mouseRelease(&canvas, Qt::LeftButton, {}, QPoint(int(handle.center().x()), height - 130));
    report("drag a block across the list (per move)", drag);

    // Typing in place in a text block: each key goes to the editor over the block, which lays
    // its line out again and repaints with the canvas; the block grows line by line. Then the
    // selection made longer character by character (the text toolbar follows it), and the
    // write-back when another block is chosen.
    DesignerBlockEditors &editors = DesignerBlockEditors::install(view);
    const QString edited = builder.state().blocks.at(20).id();
    area->ensureVisible(0, int(canvas.blockRect(edited).center().y()));
    view.viewState().editBlock(edited);
    QTest::qWaitFor([&] { return editors.text().editor() != nullptr; });
    InlineTextEdit *editor = editors.text().editor();
    editor->moveCursor(QTextCursor::End);
    const auto editorFrame = [&](const std::function<void()> &event) {
        return frame(canvas, [&] {
            event();
            editor->viewport()->repaint();
        });
    };
    std::vector<double> keys;
    for (int i = 0; i < 150; ++i)
        keys.push_back(editorFrame([&] { QTest::keyClick(editor, char('a' + i % 26)); }));
    report("type in place in a text block (per key)", keys);
    editor->moveCursor(QTextCursor::Start);
    std::vector<double> selecting;
    for (int i = 0; i < 120; ++i)
        selecting.push_back(editorFrame([&] { QTest::keyClick(editor, Qt::Key_Right, Qt::ShiftModifier); }));
    report("extend the selection (per key)", selecting);
    const QString other = builder.state().blocks.at(22).id();
    std::vector<double> writeBack{frame(canvas, [&] { view.viewState().selectBlock(other); })};
    report("write the edited text back (choose another)", writeBack);

    benchMedianMs("after a pause: e-mail HTML and body advice", 9, [&] {
        const QString html = builder.generateHtml(view.viewState().pagePropsMap());
        MessageAdvice::analyzeBody(html, builder.state().blocks);
    });
    return 0;
}
