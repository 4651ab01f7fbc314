// SPDX-License-Identifier: GPL-3.0-or-later
#include "core/reports/analytics_and_pdf_service.h"

#include "core/constants/send_states.h"
#include "core/foundation/app_exception.h"
#include "core/foundation/off_thread.h"
#include "core/l10n/i18n.h"
#include "core/reports/pdf_font_service.h"
#include "core/reports/pdf_joiner.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QRawFont>
#include <QSaveFile>
#include <QTextLayout>
#include <QTextOption>
#include <QThread>
#include <algorithm>
#include <array>
#include <optional>
#include <thread>
#include <vector>

namespace {

// The report's own palette: part of the document, the same in every theme of the window.
namespace Ink {
const QColor navy(0xFF0F172AU);
const QColor navyBadge(0xFF1E293BU);
const QColor navyBorder(0xFF334155U);
const QColor sky(0xFF38BDF8U);
const QColor subtitle(0xFF94A3B8U);
const QColor slate(0xFF334155U);
const QColor slateMuted(0xFF64748BU);
const QColor card(0xFFF1F5F9U);
const QColor cardBorder(0xFFCBD5E1U);
const QColor panel(0xFFF8FAFCU);
const QColor panelBorder(0xFFE2E8F0U);
const QColor white(0xFFFFFFFFU);
const QColor blue(0xFF3B82F6U);
const QColor blueSoft(0xFFEFF6FFU);
const QColor green(0xFF10B981U);
const QColor greenSoft(0xFFECFDF5U);
const QColor amber(0xFFF59E0BU);
const QColor amberSoft(0xFFFFFBEBU);
const QColor red(0xFFEF4444U);
const QColor redSoft(0xFFFEF2F2U);
}

struct BadgeColors
{
    QColor text, fill, border;
};

const BadgeColors greenBadge{QColor(0xFF166534U), QColor(0xFFDCFCE7U), QColor(0xFF86EFACU)};
const BadgeColors redBadge{QColor(0xFF991B1BU), QColor(0xFFFEE2E2U), QColor(0xFFFCA5A5U)};
const BadgeColors amberBadge{QColor(0xFF92400EU), QColor(0xFFFEF3C7U), QColor(0xFFFCD34DU)};
// The register's state badges (no border), by tone: sent, failed, any other state.
const std::array<BadgeColors, 3> badgeTones{BadgeColors{greenBadge.text, greenBadge.fill, {}},
                                            BadgeColors{redBadge.text, redBadge.fill, {}},
                                            BadgeColors{amberBadge.text, amberBadge.fill, {}}};

const QSizeF a4(595.28, 841.89);

enum class Side { start, end, center };

QString tr(const char *text, const TrArgs &args = {})
{
    return I18n::tr(QString::fromUtf8(text), args);
}

[[noreturn]] void writeFailed(const QString &reason)
{
    throw AppException(I18n::tr(QStringLiteral("Impossibile scrivere il file PDF: {error}"), {{QStringLiteral("error"), reason}}));
}

// The file a report goes to: it takes its name only when committed, and a file left
// uncommitted is dropped.
class PdfFile
{
public:
    explicit PdfFile(const QString &path)
        : m_file(path)
    {
        if (!m_file.open(QIODevice::WriteOnly))
            writeFailed(m_file.errorString());
    }

    QIODevice &device() { return m_file; }
    QString name() const { return m_file.fileName(); }

    void commit()
    {
        if (!m_file.commit())
            writeFailed(m_file.errorString().isEmpty() ? m_file.fileName() : m_file.errorString());
    }

private:
    QSaveFile m_file;
};

// Qt's PDF writer on a device; `name` is the file its errors speak of.
class PdfDocument
{
public:
    PdfDocument(QIODevice &device, const QString &name)
        : m_name(name)
    {
        m_writer = std::make_unique<QPdfWriter>(&device);
        m_writer->setResolution(72);
        m_writer->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
        m_writer->setCreator(QStringLiteral("Corvane"));
        if (!m_painter.begin(m_writer.get()))
            writeFailed(m_name);
        m_painter.setRenderHint(QPainter::Antialiasing);
    }

    QPainter &painter() { return m_painter; }
    void newPage() { m_writer->newPage(); }

    void commit()
    {
        if (!m_painter.end())
            writeFailed(m_name);
        m_writer.reset();
    }

private:
    QString m_name;
    std::unique_ptr<QPdfWriter> m_writer;
    QPainter m_painter;
};

// Draws in points on a page whose direction may be right to left: every rectangle is given
// as if the page read from the left, and mirrored when it does not.
//
// Qt's PDF writer opens a text object, sets the colour and the font anew for every run it is
// given, and a page's stream is deflated as a whole: a register page drew ~200 runs, and that
// setting-up made a quarter of its bytes. Text is therefore held back until the page ends and
// drawn as one run per font, colour and column (the left edge of its box), after the page's
// boxes. Nothing on a report lays a box over text, so the page looks the same. Columns stay
// apart because text extraction reads the stream's order: with a row's cells in one run,
// pdftotext set a cut-off name and the date beside it apart differently.
class ReportPainter
{
public:
    ReportPainter(PdfDocument &document, const PdfTheme &theme)
        : m_document(document)
        , m_painter(document.painter())
        , m_theme(theme)
        , m_rtl(theme.rtl)
    {
    }

    void newPage()
    {
        drawHeldText();
        m_document.newPage();
    }

    void commit()
    {
        drawHeldText();
        m_document.commit();
    }

    QFont font(qreal size, bool bold = false, qreal letterSpacing = 0) const
    {
        return m_theme.font(size, bold, letterSpacing);
    }

    QRectF place(const QRectF &logical) const
    {
        if (!m_rtl)
            return logical;
        return QRectF(a4.width() - logical.right(), logical.top(), logical.width(), logical.height());
    }

    void box(const QRectF &logical, const QColor &fill, const QColor &border = {}, qreal borderWidth = 0,
             qreal radius = 0)
    {
        const QRectF r = place(logical);
        m_painter.setPen(border.isValid() && borderWidth > 0 ? QPen(border, borderWidth) : QPen(Qt::NoPen));
        m_painter.setBrush(fill);
        if (radius > 0)
            m_painter.drawRoundedRect(r, radius, radius);
        else
            m_painter.drawRect(r);
    }

    void rule(qreal left, qreal right, qreal y, const QColor &color, qreal width)
    {
        m_painter.setPen(QPen(color, width));
        m_painter.drawLine(QPointF(left, y), QPointF(right, y));
    }

    // One line of text cut with an ellipsis at the rectangle's edge. Qt lays out mixed
    // right-to-left and Latin text itself (Unicode bidirectional algorithm), so Latin words
    // inside Arabic read left to right without any reordering of ours.
    void text(const QRectF &logical, const QString &text, const QFont &font, const QColor &color, Side side = Side::start)
    {
        const QRectF r = place(logical);
        const Shaped &shaped = shape(text, font, r.width());
        const bool startIsLeft = !m_rtl;
        qreal x = r.left();
        if (side == Side::center)
            x += (r.width() - shaped.width) / 2;
        else if ((side == Side::start) != startIsLeft)
            x += r.width() - shaped.width;
        const QPointF origin(x, r.top() + (r.height() - shaped.height) / 2);
        for (const QGlyphRun &run : shaped.runs)
            hold(origin, run, color, r.left());
    }

    // Rounded boxes of one colour without a border, apart from each other, as one path: the
    // writer sets up every path it is given anew.
    void roundedBoxes(const QList<QRectF> &logical, const QColor &fill, qreal radius)
    {
        if (logical.isEmpty())
            return;
        m_painter.setPen(Qt::NoPen);
        m_painter.setBrush(fill);
        QPainterPath path;
        for (const QRectF &r : logical)
            path.addRoundedRect(place(r), radius, radius);
        m_painter.drawPath(path);
    }

    void badge(const QRectF &logical, const QString &label, const QFont &font, const BadgeColors &colors, qreal radius)
    {
        box(logical, colors.fill, colors.border, colors.border.isValid() ? 0.8 : 0, radius);
        badgeLabel(logical, label, font, colors.text);
    }

    // A long status (a state the register does not know) is set smaller rather than cut.
    void badgeLabel(const QRectF &logical, const QString &label, const QFont &font, const QColor &color)
    {
        const QRectF room = logical.adjusted(3, 0, -3, 0);
        QFont fitted = font;
        // Sizes go down in whole steps: at 72 dpi Qt rounds a font to whole pixels.
        while (textWidth(label, fitted) > room.width() && fitted.pointSizeF() > 4)
            fitted.setPointSizeF(fitted.pointSizeF() - 1);
        text(room, label, fitted, color, Side::center);
    }

    qreal textWidth(const QString &text, const QFont &font) { return shape(text, font, 1e6).width; }

private:
    // The glyphs of one font, colour and column waiting for the page's end, at their places.
    struct HeldText
    {
        QRawFont font;
        QColor color;
        qreal column;
        QList<quint32> glyphs;
        QList<QPointF> positions;
    };

    void hold(const QPointF &origin, const QGlyphRun &run, const QColor &color, qreal column)
    {
        const QRawFont font = run.rawFont();
        auto held = std::find_if(m_held.begin(), m_held.end(), [&](const HeldText &text) {
            return text.column == column && text.color == color && text.font == font;
        });
        if (held == m_held.end())
            held = m_held.insert(m_held.end(), HeldText{font, color, column, {}, {}});
        held->glyphs.append(run.glyphIndexes());
        for (const QPointF &position : run.positions())
            held->positions.append(origin + position);
    }

    // In the order each first held text on the page.
    void drawHeldText()
    {
        for (const HeldText &text : std::as_const(m_held)) {
            m_painter.setPen(text.color);
            QGlyphRun run;
            run.setRawFont(text.font);
            run.setGlyphIndexes(text.glyphs);
            run.setPositions(text.positions);
            m_painter.drawGlyphRun(QPointF(), run);
        }
        m_held.clear();
    }

    struct Shaped
    {
        QList<QGlyphRun> runs;
        qreal width = 0;
        qreal height = 0;
    };

    struct ShapeKey
    {
        QString text;
        int font; // index into m_fonts
        qreal maxWidth;
        bool operator==(const ShapeKey &) const = default;
        friend size_t qHash(const ShapeKey &key, size_t seed = 0)
        {
            return qHashMulti(seed, key.text, key.font, key.maxWidth);
        }
    };

    // A report uses a handful of fonts; comparing them is cheaper than spelling out their keys.
    int fontIndex(const QFont &font)
    {
        const qsizetype found = m_fonts.indexOf(font);
        if (found >= 0)
            return int(found);
        m_fonts.append(font);
        return int(m_fonts.size() - 1);
    }

    // The glyphs of a text in a font, cut to a width, shaped once: a register repeats most of
    // its texts (states, marks, dates, details) on every page.
    const Shaped &shape(const QString &text, const QFont &font, qreal maxWidth)
    {
        const int index = fontIndex(font);
        ShapeKey key{text, index, maxWidth};
        if (const auto found = m_shaped.constFind(key); found != m_shaped.constEnd())
            return *found;
        if (m_shaped.size() > 20000)
            m_shaped.clear();
        std::optional<Shaped> shaped = simpleRun(text, index, maxWidth);
        if (!shaped) {
            shaped = layout(text, font);
            if (shaped->width > maxWidth)
                shaped = layout(QFontMetricsF(font, m_painter.device()).elidedText(text, Qt::ElideRight, maxWidth), font);
        }
        return *m_shaped.insert(std::move(key), std::move(*shaped));
    }

    // Latin text without marks or controls, set unshaped anyway (below).
    static bool isPlainLatin(const QString &text)
    {
        return std::all_of(text.cbegin(), text.cend(), [](QChar c) {
            const char16_t u = c.unicode();
            return u >= 0x20 && u < 0x0300 && (u < 0x7F || u > 0x9F) && u != 0xAD;
        });
    }

    // Plain Latin text whose characters the font's first family all has: its glyphs and
    // kerned advances straight from the font, cut with an ellipsis. A register draws thousands
    // of distinct addresses and names; a full text layout of each cost more than its page.
    // Anything else (another script, a character from a fallback family) gets Qt's layout.
    std::optional<Shaped> simpleRun(const QString &text, int fontIndex, qreal maxWidth)
    {
        if (!isPlainLatin(text))
            return std::nullopt;
        const QRawFont &raw = rawFont(fontIndex);
        if (!raw.isValid())
            return std::nullopt;
        QList<quint32> glyphs = raw.glyphIndexesForString(text);
        if (glyphs.size() != text.size() || glyphs.contains(0))
            return std::nullopt;
        QList<QPointF> advances = raw.advancesForGlyphIndexes(glyphs, QRawFont::KernedAdvances);
        const qreal spacing = m_fonts[fontIndex].letterSpacing();
        qreal width = 0;
        for (const QPointF &advance : std::as_const(advances))
            width += advance.x() + spacing;
        if (width > maxWidth) {
            const QList<quint32> ellipsis = raw.glyphIndexesForString(QStringLiteral("\u2026"));
            if (ellipsis.size() != 1 || ellipsis.first() == 0)
                return std::nullopt;
            const qreal ellipsisWidth = raw.advancesForGlyphIndexes(ellipsis).first().x() + spacing;
            while (!glyphs.isEmpty() && width + ellipsisWidth > maxWidth) {
                width -= advances.takeLast().x() + spacing;
                glyphs.removeLast();
            }
            if (glyphs.isEmpty())
                return std::nullopt;
            glyphs.append(ellipsis.first());
            advances.append(QPointF(ellipsisWidth - spacing, 0));
            width += ellipsisWidth;
        }
        QList<QPointF> positions;
        positions.reserve(glyphs.size());
        qreal x = 0;
        for (const QPointF &advance : std::as_const(advances)) {
            positions.append(QPointF(x, raw.ascent()));
            x += advance.x() + spacing;
        }
        QGlyphRun run;
        run.setRawFont(raw);
        run.setGlyphIndexes(glyphs);
        run.setPositions(positions);
        Shaped shaped;
        shaped.runs = {run};
        shaped.width = width;
        shaped.height = raw.ascent() + raw.descent();
        return shaped;
    }

    // The first family of a report font at the page's resolution.
    const QRawFont &rawFont(int fontIndex)
    {
        if (const auto found = m_rawFonts.constFind(fontIndex); found != m_rawFonts.constEnd())
            return *found;
        return *m_rawFonts.insert(fontIndex, QRawFont::fromFont(QFont(m_fonts[fontIndex], m_painter.device())));
    }

    // Qt's PDF writer maps every glyph back to one character, so a Latin ligature ("ffi", "tt")
    // came out of a copy or a search as a gap: text that needs no joined forms is set unshaped.
    static bool needsShaping(const QString &text)
    {
        return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() >= 0x0590; });
    }

    Shaped layout(const QString &text, const QFont &requested) const
    {
        QFont font = requested;
        if (!needsShaping(text))
            font.setStyleStrategy(QFont::PreferNoShaping);
        QTextLayout layout(text, font, m_painter.device());
        QTextOption option(Qt::AlignLeft | Qt::AlignAbsolute);
        option.setWrapMode(QTextOption::NoWrap);
        option.setTextDirection(m_rtl && PdfFontService::containsRtl(text) ? Qt::RightToLeft : Qt::LeftToRight);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        if (line.isValid())
            line.setLineWidth(1e6);
        layout.endLayout();
        Shaped shaped;
        if (!line.isValid())
            return shaped;
        shaped.width = line.naturalTextWidth();
        shaped.height = line.height();
        shaped.runs = layout.glyphRuns();
        return shaped;
    }

    PdfDocument &m_document;
    QPainter &m_painter;
    const PdfTheme &m_theme;
    bool m_rtl;
    QList<QFont> m_fonts;
    QHash<int, QRawFont> m_rawFonts;
    QHash<ShapeKey, Shaped> m_shaped;
    QList<HeldText> m_held;
};

struct ProgressLine
{
    const char *label;
    const char *valueText;
    TrArgs values; // the rate and the count the value text names
    QString rate;
    QColor color;
};

using ProgressLines = std::array<ProgressLine, 4>;

struct ProgressTexts
{
    const char *label;
    const char *valueText;
};

TrArgs rateAndCount(const char *rateKey, const QString &rate, const char *countKey, int count)
{
    return {{QString::fromUtf8(rateKey), rate}, {QString::fromUtf8(countKey), QString::number(count)}};
}

// The four bars of a report, in this order: delivered, opened, clicked, failed.
ProgressLines progressLines(const CampaignReportInput &input, const ReportRates &rates, const std::array<ProgressTexts, 4> &texts)
{
    return {{
        {texts[0].label, texts[0].valueText, rateAndCount("successRate", rates.success, "successDelivered", rates.delivered),
         rates.success, Ink::blue},
        {texts[1].label, texts[1].valueText, rateAndCount("openRate", rates.open, "totalOpened", input.totalOpened), rates.open,
         Ink::green},
        {texts[2].label, texts[2].valueText, rateAndCount("clickRate", rates.click, "totalClicked", input.totalClicked),
         rates.click, Ink::amber},
        {texts[3].label, texts[3].valueText, rateAndCount("failRate", rates.fail, "totalFailed", input.totalFailed), rates.fail,
         Ink::red},
    }};
}

// The parts both reports share, on a page of `margin` points.
class ReportLayout
{
public:
    ReportLayout(ReportPainter &painter, const CampaignReportInput &input, qreal margin)
        : p(painter)
        , m_input(input)
        , m_rates(ReportRates::of(input))
        , m_left(margin)
        , m_width(a4.width() - 2 * margin)
    {
    }

    qreal header(qreal y, const QString &subtitle, const QString &title)
    {
        const qreal height = 64;
        const QRectF band(m_left, y, m_width, height);
        p.box(band, Ink::navy, {}, 0, 10);
        p.text(QRectF(m_left + 20, y + 14, m_width / 2, 20), QStringLiteral("Corvane"), p.font(16, true, 1.2), Ink::sky);
        p.text(QRectF(m_left + 20, y + 36, m_width / 2, 14), subtitle, p.font(7.5, false, 0.8), Ink::subtitle);
        const QFont titleFont = p.font(9.5, true);
        const qreal badgeWidth = std::min(p.textWidth(title, titleFont) + 28, m_width / 2 - 20);
        const QRectF badge(m_left + m_width - 20 - badgeWidth, y + (height - 28) / 2, badgeWidth, 28);
        p.box(badge, Ink::navyBadge, Ink::navyBorder, 1, 6);
        p.text(badge.adjusted(12, 0, -12, 0), title, titleFont, Ink::white, Side::center);
        return y + height + 16;
    }

    qreal metaCard(qreal y)
    {
        const qreal height = 62;
        p.box(QRectF(m_left, y, m_width, height), Ink::card, Ink::cardBorder, 1, 8);
        const qreal half = m_width / 2;
        p.text(QRectF(m_left + 16, y + 12, half - 16, 12), tr("CAMPAGNA ANALIZZATA"), p.font(7, true, 0.5), Ink::slateMuted);
        p.text(QRectF(m_left + 16, y + 28, half - 24, 22), m_input.campaignName, p.font(14, true), Ink::navy);

        const QFont badgeFont = p.font(7, true);
        const qreal badgeWidth = std::min(p.textWidth(m_input.stateText, badgeFont) + 20, half / 2);
        const qreal right = m_left + m_width - 16;
        const QRectF badge(right - badgeWidth, y + (height - 20) / 2, badgeWidth, 20);
        const BadgeColors &colors = m_input.stateTone == ReportStateTone::completed ? greenBadge
            : m_input.stateTone == ReportStateTone::cancelled                       ? redBadge
                                                                                    : amberBadge;
        p.badge(badge, m_input.stateText, badgeFont, colors, 5);
        const qreal dateRight = badge.left() - 14;
        const QRectF dateBox(m_left + half, y, dateRight - m_left - half, height);
        p.text(QRectF(dateBox.left(), y + 12, dateBox.width(), 12), tr("DATA INIZIO INVIO"), p.font(7, true, 0.5),
               Ink::slateMuted, Side::end);
        p.text(QRectF(dateBox.left(), y + 28, dateBox.width(), 22), m_input.dateText, p.font(10, true), Ink::navy, Side::end);
        return y + height + 16;
    }

    qreal kpiRow(qreal y)
    {
        struct Card
        {
            QString title, value, subtitle;
            QColor accent, background;
        };
        const Card cards[] = {
            {tr("TOTALE INVIATE"), QString::number(m_input.totalSent), tr("100% volume selezionato"), Ink::blue, Ink::blueSoft},
            {tr("LETTURE (OPEN RATE)"), QString::number(m_input.totalOpened),
             tr("{openRate}% tasso di apertura", {{QStringLiteral("openRate"), m_rates.open}}), Ink::green, Ink::greenSoft},
            {tr("INTERAZIONI (CTR)"), QString::number(m_input.totalClicked),
             tr("{clickRate}% conversioni click", {{QStringLiteral("clickRate"), m_rates.click}}), Ink::amber, Ink::amberSoft},
            {tr("RIMBALZI / BOUNCE"), QString::number(m_input.totalFailed),
             tr("{failRate}% mancata consegna", {{QStringLiteral("failRate"), m_rates.fail}}), Ink::red, Ink::redSoft},
        };
        const qreal gap = 12;
        const qreal width = (m_width - 3 * gap) / 4;
        const qreal height = 74;
        for (int i = 0; i < 4; ++i) {
            const Card &card = cards[i];
            const qreal x = m_left + i * (width + gap);
            p.box(QRectF(x, y, width, height), card.background, card.accent, 1.5, 8);
            const QRectF inner(x + 10, y, width - 20, height);
            p.text(QRectF(inner.left(), y + 10, inner.width(), 12), card.title, p.font(7.5, true, 0.6), card.accent);
            p.text(QRectF(inner.left(), y + 24, inner.width(), 28), card.value, p.font(20, true), Ink::navy);
            p.text(QRectF(inner.left(), y + 54, inner.width(), 12), card.subtitle, p.font(7.5), Ink::slateMuted);
        }
        return y + height + 16;
    }

    qreal progressBox(qreal y, const QString &title, const std::array<ProgressLine, 4> &lines)
    {
        const qreal lineHeight = 30;
        const qreal height = 16 + 16 + 4 * lineHeight + 8;
        p.box(QRectF(m_left, y, m_width, height), Ink::panel, Ink::panelBorder, 1, 10);
        const qreal left = m_left + 16;
        const qreal width = m_width - 32;
        p.text(QRectF(left, y + 12, width, 14), title, p.font(9, true), Ink::navy);
        qreal row = y + 36;
        for (const ProgressLine &line : lines) {
            const QString value = tr(line.valueText, line.values);
            p.text(QRectF(left, row, width * 0.6, 12), tr(line.label), p.font(8.5), Ink::slate);
            p.text(QRectF(left + width * 0.4, row, width * 0.6, 12), value, p.font(8.5, true), Ink::navy, Side::end);
            progressBar(QRectF(left, row + 15, width, 6), line.color, ReportRates::value(line.rate));
            row += lineHeight;
        }
        return y + height + 16;
    }

    // A track with the filled share from its start; the shares are whole thousandths.
    void progressBar(const QRectF &track, const QColor &color, double percent)
    {
        const double fraction = std::clamp(percent / 100.0, 0.0, 1.0);
        const int filled = int(fraction * 1000);
        const int empty = int((1 - fraction) * 1000);
        p.box(track, QColor(0xFFE2E8F0U), {}, 0, 3);
        if (fraction > 0 && filled + empty > 0)
            p.box(QRectF(track.left(), track.top(), track.width() * filled / (filled + empty), track.height()), color, {}, 0, 3);
    }

    void footer(qreal bottom, int pageIndex, int totalPages)
    {
        const qreal y = bottom - 20;
        p.box(QRectF(m_left, y, m_width, 0.6), Ink::panelBorder);
        p.text(QRectF(m_left, y + 6, m_width * 0.7, 12), tr("Documento generato da Corvane Desktop App Analytics Intelligence."),
               p.font(7), Ink::slateMuted);
        const QString page = totalPages >= 1
            ? tr("Pagina {pageIndex} di {totalPages}", {{QStringLiteral("pageIndex"), QString::number(pageIndex)},
                                                       {QStringLiteral("totalPages"), QString::number(totalPages)}})
            : tr("Pagina {pageIndex}", {{QStringLiteral("pageIndex"), QString::number(pageIndex)}});
        p.text(QRectF(m_left + m_width * 0.7, y + 6, m_width * 0.3, 12), page, p.font(7.5, true), Ink::slate, Side::end);
    }

    qreal left() const { return m_left; }
    qreal width() const { return m_width; }
    const ReportRates &rates() const { return m_rates; }
    const CampaignReportInput &input() const { return m_input; }
    ReportPainter &p;

private:
    const CampaignReportInput &m_input;
    ReportRates m_rates;
    qreal m_left;
    qreal m_width;
};

void summaryTable(ReportLayout &layout, qreal y)
{
    ReportPainter &p = layout.p;
    const CampaignReportInput &input = layout.input();
    const ReportRates &rates = layout.rates();
    p.text(QRectF(layout.left(), y, layout.width(), 14), tr("RIASSUNTO NUMERICO DETTAGLIATO"), p.font(9, true), Ink::navy);
    y += 20;
    const double fail = ReportRates::value(rates.fail);
    const QStringList header{tr("Parametro di Misurazione"), tr("Conteggio Assoluto"), tr("Percentuale sul Totale"),
                             tr("Stato Efficienza")};
    const QList<QStringList> rows{
        {tr("Totale Contatti Destinatari"), QString::number(input.totalSent), QStringLiteral("100%"), tr("Completo")},
        {tr("Messaggi Consegnati con Successo"), QString::number(rates.delivered), rates.success + QLatin1Char('%'),
         fail == 0 ? tr("Ottimale (100%)") : tr("Stabile")},
        {tr("Email Lette dai Destinatari"), QString::number(input.totalOpened), rates.open + QLatin1Char('%'),
         ReportRates::value(rates.open) > 20 ? tr("Alto Coinvolgimento") : tr("In Linea con Media")},
        {tr("Interazioni Click sui Link"), QString::number(input.totalClicked), rates.click + QLatin1Char('%'),
         ReportRates::value(rates.click) > 5 ? tr("Elevata Efficacia") : tr("Normale")},
        {tr("Mancate Consegne / Errori"), QString::number(input.totalFailed), rates.fail + QLatin1Char('%'),
         fail == 0 ? tr("Zero Errori") : tr("Controllare Indirizzi")},
    };
    const qreal widths[] = {0.34, 0.2, 0.22, 0.24};
    const qreal rowHeight = 24;
    auto cells = [&](const QStringList &values, qreal top, const QFont &font, const QColor &color, Side side) {
        qreal x = layout.left();
        for (int i = 0; i < 4; ++i) {
            const qreal width = layout.width() * widths[i];
            p.text(QRectF(x + 5, top, width - 10, rowHeight), values[i], font, color, side);
            x += width;
        }
    };
    p.box(QRectF(layout.left(), y, layout.width(), rowHeight), Ink::navy);
    cells(header, y, p.font(9), Ink::white, Side::center);
    y += rowHeight;
    for (int i = 0; i < rows.size(); ++i) {
        cells(rows[i], y, p.font(8.5), Ink::slate, Side::start);
        y += rowHeight;
        const bool last = i == rows.size() - 1;
        p.box(QRectF(layout.left(), y - (last ? 0.5 : 0.4), layout.width(), last ? 1 : 0.8),
              last ? Ink::cardBorder : Ink::panelBorder);
    }
}

// The register's columns: fixed widths in points, the others share the rest by weight.
struct RegisterColumn
{
    const char *header;
    qreal fixed;
    qreal weight;
};

const RegisterColumn registerColumns[] = {
    {"STATO", 48, 0},  {"EMAIL DESTINATARIO", 0, 2.5}, {"NOMINATIVO / AZIENDA", 0, 2}, {"DATA INVIO", 80, 0},
    {"LETTO", 45, 0},  {"CLICK", 45, 0},               {"DETTAGLIO / ERRORE", 0, 2},
};

class RegisterPage
{
public:
    static constexpr qreal marginX = 28;
    static constexpr qreal marginY = 26;
    static constexpr qreal headerHeight = 20;
    static constexpr qreal rowHeight = 26;

    RegisterPage(ReportLayout &layout, const QString &campaignName)
        : m_layout(layout)
        , m_campaignName(campaignName)
        , m_headerFont(layout.p.font(7.5, true))
        , m_cellFont(layout.p.font(7.5))
        , m_boldFont(layout.p.font(7.5, true))
        , m_badgeFont(layout.p.font(6, true))
    {
        qreal weights = 0;
        qreal fixed = 0;
        for (const RegisterColumn &column : registerColumns) {
            weights += column.weight;
            fixed += column.fixed;
        }
        const qreal share = (layout.width() - fixed) / weights;
        qreal x = layout.left();
        for (const RegisterColumn &column : registerColumns) {
            const qreal width = column.fixed > 0 ? column.fixed : column.weight * share;
            m_columns.append(QRectF(x, 0, width, 0));
            x += width;
        }
        for (const RegisterColumn &column : registerColumns)
            m_headers << tr(column.header);
        m_sent = tr("INVIATO");
        m_failed = tr("FALLITO");
        m_yes = tr("SI");
    }

    void draw(const QList<RecipientRecord> &rows, int first, int count, int pageIndex)
    {
        ReportPainter &p = m_layout.p;
        const qreal left = m_layout.left();
        const qreal width = m_layout.width();
        qreal y = marginY;
        p.text(QRectF(left, y, width * 0.6, 16),
               tr("REGISTRO DESTINATARI - {campaign}", {{QStringLiteral("campaign"), m_campaignName}}), p.font(10, true),
               Ink::navy);
        p.text(QRectF(left + width * 0.6, y, width * 0.4, 16),
               tr("Record da {from} a {to} di {total}", {{QStringLiteral("from"), QString::number(first + 1)},
                                                         {QStringLiteral("to"), QString::number(first + count)},
                                                         {QStringLiteral("total"), QString::number(rows.size())}}),
               p.font(8), Ink::slateMuted, Side::end);
        y += 20;
        p.box(QRectF(left, y, width, 0.8), Ink::cardBorder);
        y += 6;
        p.box(QRectF(left, y, width, headerHeight), Ink::navy);
        for (int c = 0; c < m_columns.size(); ++c)
            p.text(cell(c, y, headerHeight), m_headers[c], m_headerFont, Ink::white, c == 0 || c == 4 || c == 5 ? Side::center : Side::start);
        y += headerHeight;
        // The boxes first, then the cells' text over them. Row shades and rules go one by one,
        // in row order: a viewer snaps a lone rectangle to whole pixels (poppler does), not one
        // among others in a path, and where two meet the later covers the shared edge. The
        // badges, rounded and apart, go as one path per colour.
        std::array<QList<QRectF>, 3> badges; // by tone: sent, failed, any other state
        QList<QString> statuses;
        for (int i = 0; i < count; ++i) {
            const qreal top = y + i * rowHeight;
            if (i % 2 == 1) // the page is white already
                p.box(QRectF(left, top, width, rowHeight), Ink::panel);
            p.box(QRectF(left, top + rowHeight - 0.5, width, 0.5), Ink::panelBorder);
            statuses.append(rows[first + i].upperStatus());
            badges[size_t(tone(statuses.last()))].append(statusCell(top));
        }
        for (size_t t = 0; t < badges.size(); ++t)
            p.roundedBoxes(badges[t], badgeTones[t].fill, 3);
        for (int i = 0; i < count; ++i)
            drawRow(rows[first + i], statuses[i], y + i * rowHeight);
        m_layout.footer(a4.height() - marginY + 20 - 8, pageIndex, 0);
    }

private:
    QRectF cell(int column, qreal y, qreal height) const
    {
        const QRectF &c = m_columns[column];
        return QRectF(c.left() + 4, y, c.width() - 8, height);
    }

    enum class Tone { sent, failed, other };

    static Tone tone(const QString &upperStatus)
    {
        return upperStatus == RecipientState::inviato ? Tone::sent
            : upperStatus == RecipientState::fallito  ? Tone::failed
                                                       : Tone::other;
    }

    QRectF statusCell(qreal rowTop) const { return cell(0, rowTop + (rowHeight - 14) / 2, 14); }

    // A send time as the register shows it; a register repeats its times (a campaign sends
    // many in the same minute), and reading one is dear.
    const QString &shortDate(const QString &stored)
    {
        if (const auto found = m_dates.constFind(stored); found != m_dates.constEnd())
            return *found;
        if (m_dates.size() > 4096)
            m_dates.clear();
        return *m_dates.insert(stored, RecipientLogDates::formatDateShort(stored));
    }

    void drawRow(const RecipientRecord &row, const QString &status, qreal y)
    {
        ReportPainter &p = m_layout.p;
        const Tone rowTone = tone(status);
        const bool failed = rowTone == Tone::failed;
        p.badgeLabel(statusCell(y), rowTone == Tone::sent ? m_sent : failed ? m_failed : status, m_badgeFont,
                     badgeTones[size_t(rowTone)].text);
        p.text(cell(1, y, rowHeight), row.email ? *row.email : QStringLiteral("-"), m_boldFont, Ink::slate);
        p.text(cell(2, y, rowHeight), RegisterCells::name(row), m_cellFont, Ink::slate);
        p.text(cell(3, y, rowHeight), row.data ? shortDate(*row.data) : QStringLiteral("-"), m_cellFont, Ink::slate);
        const bool read = RegisterCells::isRead(row);
        p.text(cell(4, y, rowHeight), read ? m_yes : QStringLiteral("-"), read ? m_boldFont : m_cellFont,
               read ? Ink::green : Ink::slate, Side::center);
        const bool clicked = RegisterCells::isClicked(row);
        p.text(cell(5, y, rowHeight), clicked ? m_yes : QStringLiteral("-"), clicked ? m_boldFont : m_cellFont,
               clicked ? Ink::amber : Ink::slate, Side::center);
        p.text(cell(6, y, rowHeight), RegisterCells::detail(row), m_cellFont, failed ? Ink::red : Ink::slateMuted);
    }

    ReportLayout &m_layout;
    QString m_campaignName;
    QFont m_headerFont, m_cellFont, m_boldFont, m_badgeFont;
    QList<QRectF> m_columns;
    QStringList m_headers;
    QString m_sent, m_failed, m_yes;
    QHash<QString, QString> m_dates;
};

qreal figuresPage(ReportLayout &layout, const QString &subtitle, const QString &title, const QString &boxTitle,
                  const ProgressLines &lines)
{
    qreal y = 32;
    y = layout.header(y, subtitle, title);
    y = layout.metaCard(y);
    y = layout.kpiRow(y);
    return layout.progressBox(y, boxTitle, lines);
}

void writeSimpleReport(const CampaignReportInput &input, const QString &outputPath, const PdfTheme &theme)
{
    PdfFile file(outputPath);
    PdfDocument document(file.device(), file.name());
    ReportPainter painter(document, theme);
    ReportLayout layout(painter, input, 32);
    const ProgressLines lines = progressLines(input, layout.rates(),
                                              {{{"Tasso di Consegna Riuscita", "{successRate}% ({successDelivered} messaggi)"},
                                                {"Tasso Aperture Uniche", "{openRate}% ({totalOpened} aperture)"},
                                                {"Click Through Rate (CTR)", "{clickRate}% ({totalClicked} click)"},
                                                {"Errori di Recapito (Bounce)", "{failRate}% ({totalFailed} falliti)"}}});
    const qreal y = figuresPage(layout, tr("Corvane ANALYTICS INTELLIGENCE"), tr("REPORT STATISTICHE CAMPAGNA"),
                                tr("PERFORMANCE VISIVA DI CONSEGNA ED ENGAGEMENT"), lines);
    summaryTable(layout, y);
    layout.footer(a4.height() - 32 + 12, 1, 1);
    painter.commit();
    file.commit();
}

// The detailed report's first page: its figures and the heading of the register that follows.
void drawFiguresPage(ReportPainter &painter, const CampaignReportInput &input, qsizetype recipients)
{
    ReportLayout layout(painter, input, 32);
    const ProgressLines lines = progressLines(input, layout.rates(),
                                              {{{"Consegna Effettiva", "{successRate}% ({successDelivered} invii)"},
                                                {"Aperture Totali", "{openRate}% ({totalOpened} aperture)"},
                                                {"Click Riscontrati", "{clickRate}% ({totalClicked} click)"},
                                                {"Errori di Spedizione", "{failRate}% ({totalFailed} anomalie)"}}});
    qreal y = figuresPage(layout, tr("Corvane - REGISTRO COMPLETO INVIO"), tr("REPORT DETTAGLIATO CAMPAGNA"),
                          tr("INDICATORI CHIAVE DI RENDIMENTO"), lines);
    const QRectF band(layout.left(), y, layout.width(), 30);
    painter.box(band, Ink::navy, {}, 0, 6);
    const qreal sortWidth = 120;
    painter.text(band.adjusted(14, 0, -14 - sortWidth, 0),
                 tr("REGISTRO DESTINATARI ALLEGATO NELLE PAGINE SEGUENTI ({count} RECORD)",
                    {{QStringLiteral("count"), QString::number(recipients)}}),
                 painter.font(7.5, true), Ink::white);
    painter.text(band.adjusted(layout.width() - 14 - sortWidth, 0, -14, 0), tr("ORDINAMENTO: ID INVIO"), painter.font(7),
                 Ink::subtitle, Side::end);
    layout.footer(a4.height() - 32 + 12, 1, 0);
}

// A run of the detailed report's pages, [first, end) counted from the figures page (0), as a
// document of its own on `device`.
void drawDetailedPages(QIODevice &device, const QString &name, const CampaignReportInput &input, const PdfTheme &theme,
                       const QList<RecipientRecord> &rows, int first, int end)
{
    PdfDocument document(device, name);
    ReportPainter painter(document, theme);
    if (first == 0)
        drawFiguresPage(painter, input, rows.size());
    ReportLayout registerLayout(painter, input, RegisterPage::marginX);
    RegisterPage page(registerLayout, input.campaignName);
    for (int k = std::max(first, 1); k < end; ++k) {
        if (k > first)
            painter.newPage();
        const int firstRow = (k - 1) * ReportPaging::rowsPerPage;
        page.draw(rows, firstRow, std::min(ReportPaging::rowsPerPage, int(rows.size()) - firstRow), k + 1);
    }
    painter.commit();
}

// Draws the report's pages shared among `parts` writers at once, each a run of pages into a
// buffer of its own, and joins their documents into `file`: Qt's writer spends most of a report
// in laying out glyphs and deflating pages, one page after another. False when the documents
// do not join; the joiner reads every one before it writes a byte, so the file is still empty.
bool writeByWriters(PdfFile &file, const CampaignReportInput &input, const PdfTheme &theme,
                    const QList<RecipientRecord> &rows, int pages, int parts)
{
    const QString name = file.name();
    std::vector<QBuffer> buffers(parts);
    std::vector<std::exception_ptr> failures(parts);
    auto drawPart = [&](int k) {
        try {
            buffers[k].open(QIODevice::WriteOnly);
            drawDetailedPages(buffers[k], name, input, theme, rows, pages * k / parts, pages * (k + 1) / parts);
        } catch (...) {
            failures[k] = std::current_exception();
        }
    };
    {
        std::vector<std::jthread> others;
        for (int k = 1; k < parts; ++k)
            others.emplace_back(drawPart, k);
        drawPart(0);
    }
    for (const std::exception_ptr &failure : failures) {
        if (failure)
            std::rethrow_exception(failure);
    }
    QList<QByteArray> documents;
    for (QBuffer &buffer : buffers)
        documents.append(std::move(buffer.buffer()));
    try {
        joinPdfDocuments(documents, file.device());
        return true;
    } catch (const PdfJoinError &error) {
        qWarning("The detailed report's parts do not join (%s); drawing it with one writer", error.what());
        return false;
    }
}

// A long register is shared among several writers; a short one, or one whose writers'
// documents do not join, is drawn by one.
void writeDetailedReport(const CampaignReportInput &input, const QString &outputPath, const PdfTheme &theme,
                         const QList<RecipientRecord> &rows, const AnalyticsAndPdfService::Options &options)
{
    PdfFile file(outputPath);
    const int pages = 1 + ReportPaging::registerPages(int(rows.size()));
    const int parts = std::clamp(pages / std::max(options.pagesPerWriter, 1), 1, std::max(options.writers, 1));
    if (parts == 1 || !writeByWriters(file, input, theme, rows, pages, parts))
        drawDetailedPages(file.device(), file.name(), input, theme, rows, 0, pages);
    file.commit();
}

}

int AnalyticsAndPdfService::Options::defaultWriters()
{
    return std::clamp(QThread::idealThreadCount(), 1, 4);
}

AnalyticsAndPdfService::AnalyticsAndPdfService(PdfFontService &fonts)
    : AnalyticsAndPdfService(fonts, Options())
{
}

AnalyticsAndPdfService::AnalyticsAndPdfService(PdfFontService &fonts, Options options)
    : m_fonts(fonts)
    , m_options(options)
{
    if (m_options.writers <= 0)
        m_options.writers = Options::defaultWriters();
}

// The fonts are fetched here; the pages are drawn on a worker, since a register of thousands of
// pages takes seconds.
QCoro::Task<> AnalyticsAndPdfService::generateCampaignPdfReport(CampaignReportInput input, QString outputPath)
{
    PdfTheme theme = co_await m_fonts.loadTheme();
    auto write = [input = std::move(input), outputPath = std::move(outputPath), theme = std::move(theme)] {
        writeSimpleReport(input, outputPath, theme);
    };
    co_await awaitOffThread(std::move(write));
}

QCoro::Task<> AnalyticsAndPdfService::generateDetailedCampaignPdfReport(CampaignReportInput input, QString outputPath,
                                                                       QList<RecipientRecord> rows)
{
    PdfTheme theme = co_await m_fonts.loadTheme();
    auto write = [input = std::move(input), outputPath = std::move(outputPath), theme = std::move(theme),
                  rows = std::move(rows), options = m_options] { writeDetailedReport(input, outputPath, theme, rows, options); };
    co_await awaitOffThread(std::move(write));
}
