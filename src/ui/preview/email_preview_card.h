// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/preview/preview_card_geometry.h"

#include <QMargins>
#include <QWidget>
#include <optional>

class QLabel;
class QScrollBar;
class QStackedLayout;
class MailWebView;

// E-mail HTML drawn by the browser engine inside a card on the page background, at desktop
// or smartphone width. A card narrower space shows the card scaled down. Links and text do not
// react to the pointer; the page scrolls with the application's own scroll bar, at the right
// edge of the whole preview rather than beside the card.
class EmailPreviewCard : public QWidget
{
    Q_OBJECT
public:
    struct Inputs
    {
        QString html;
        std::optional<QString> documentJson;
        std::optional<OrderedJson> pageProps;
        bool isMobile = false;
        QMargins padding;
        bool operator==(const Inputs &) const = default;
    };

    explicit EmailPreviewCard(QWidget *parent = nullptr);

    // Shows the inputs; does nothing when they are the ones already shown.
    void render(const Inputs &inputs);

    const Inputs &inputs() const { return m_inputs; }
    // The card as drawn, after the theme's surfaces replaced transparent colours.
    const PreviewCardGeometry &cardGeometry() const { return m_geometry; }
    bool isEmpty() const;
    // 1, or below 1 when the card is drawn scaled down to fit.
    double scale() const { return m_scale; }
    MailWebView *view() const { return m_view; }
    QScrollBar *scrollBar() const { return m_scrollBar; }
    // Without it (pictures of a fixed box) no room is kept for the scroll bar.
    void setScrollBarEnabled(bool enabled);

    // Pictures only: from the next render() on, a mark of two colours (left and right half)
    // in the view's top-left and bottom-right corners tells a frame of the whole document laid
    // out at the view's size from a frame of the document before, of its beginning alone or
    // of a size the view no longer has. The next render() loads again even with equal inputs.
    using FrameMarker = std::pair<QColor, QColor>;
    void setFrameMarker(const FrameMarker &marker);
    // Each mark's size in CSS pixels.
    static constexpr QSize frameMarkerSize{12, 6};

    // The full document the engine is given: the e-mail with the card's style sheet.
    static QString composeDocument(const QString &html, const PreviewCardGeometry &geometry, const QMargins &padding,
                                   const std::optional<FrameMarker> &marker = std::nullopt);

Q_SIGNALS:
    // The engine finished loading the current document.
    void loadFinished(bool ok);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;

private:
    void rebuild();
    void fitWidth();
    void syncScrollBar();

    Inputs m_inputs;
    std::optional<FrameMarker> m_frameMarker;
    bool m_rendered = false;
    PreviewCardGeometry m_geometry;
    double m_scale = 1;
    QStackedLayout *m_stack = nullptr;
    QLabel *m_emptyText = nullptr;
    QWidget *m_page = nullptr;
    MailWebView *m_view = nullptr;
    QScrollBar *m_scrollBar = nullptr;
    bool m_scrollBarEnabled = true;
};
