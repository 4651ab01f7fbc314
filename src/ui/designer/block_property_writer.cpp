// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/designer/block_property_writer.h"

#include "core/designer/block_style.h"
#include "core/state/builder_notifier.h"
#include "ui/designer/designer_dialogs.h"
#include "ui/designer/designer_view_state.h"

#include <algorithm>
#include <cmath>
#include <QPointer>
#include <QSignalBlocker>

// Carries edits from a block's controls to the document, one key at a time. The block is looked up
// by id in the current state for each edit, so writes to a removed block are dropped. Slider
// movements and picked colours both end in the write methods here.
std::optional<MailBlock> BlockPropertyWriter::block() const
{
    return DesignerViewState::findBlockById(m_builder.state().blocks, m_blockId);
}

void BlockPropertyWriter::write(const char *key, OrderedJson value)
{
    if (!block())
        return;
    OrderedJson change = OrderedJson::object();
    change[key] = std::move(value);
    m_builder.updateBlock(m_blockId, change);
}

void BlockPropertyWriter::writeDragged(const char *key, double value, bool continuing)
{
    if (!block())
        return;
    OrderedJson change = OrderedJson::object();
    change[key] = value;
    if (continuing)
        m_builder.amendBlock(m_blockId, change);
    else
        m_builder.updateBlock(m_blockId, change);
}

QString BlockPropertyWriter::hexText(const QColor &color)
{
    // The mask drops alpha and the padding keeps six digits: red 0, green 10, blue 255 gives
    // "#000AFF".
    return QStringLiteral("#%1").arg(color.rgb() & 0xFFFFFF, 6, 16, QLatin1Char('0')).toUpper();
}

QCoro::Task<> BlockPropertyWriter::pickColor(std::string key, DesignerDialogs &dialogs, QWidget *parent)
{
    // The writer belongs to the editor, so its members must not be touched if the editor is
    // destroyed during the wait.
    const QPointer<QWidget> owner(parent);
    const std::optional<MailBlock> current = block();
    const QRgb parsed = current ? BlockStyle::color(*current, key.c_str(), 0) : 0;
    const std::optional<QColor> initial = qAlpha(parsed) > 0 ? std::optional<QColor>(QColor::fromRgba(parsed)) : std::nullopt;
    QCoro::Task<std::optional<QColor>> picking = dialogs.pickColor(initial, parent);
    const std::optional<QColor> chosen = co_await std::move(picking);
    if (!chosen || !owner) // closed, or the editor went meanwhile
        co_return;
    if (chosen->alpha() == 0)
        write(key.c_str(), nullptr);
    else
        write(key.c_str(), Json::str(hexText(*chosen)));
}

PropertySlider::PropertySlider(BlockPropertyWriter &writer, const char *key, int minimum, int maximum, QWidget *parent)
    : QSlider(Qt::Horizontal, parent)
    , m_writer(writer)
    , m_key(key)
{
    // Set before connecting, since a minimum above 0 moves the value and would write it.
    setRange(minimum, maximum);
    setFocusPolicy(Qt::NoFocus);
    connect(this, &QSlider::sliderPressed, this, [this] { m_dragWritten = false; });
    connect(this, &QSlider::valueChanged, this, [this](int value) {
        // Dragging through 10, 11, 12 makes one update and two amendments; a change without the
        // handle held gets its own step.
        const bool continuing = isSliderDown() && m_dragWritten;
        m_dragWritten = isSliderDown();
        m_writer.writeDragged(m_key, double(value), continuing);
    });
}

void PropertySlider::display(double value)
{
    if (isSliderDown())
        return; // the drag in progress is what the user sees
    // Unblocked, showing a stored value would write it back, rounded and clamped, as a new undo
    // step.
    const QSignalBlocker quiet(this);
    setValue(int(std::lround(std::clamp(value, double(minimum()), double(maximum())))));
}
