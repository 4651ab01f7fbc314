// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/preview/preview_card_geometry.h"

#include <QMargins>
#include <QWidget>
#include <optional>

class QLabel;
class QStackedLayout;
class MailWebView;

// E-mail HTML drawn by the browser engine inside a card on the page background, at desktop
// or smartphone width. A card narrower space shows the card scaled down. Links and text do not
// react to the pointer; the page scrolls.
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

    // The full document the engine is given: the e-mail with the card's style sheet.
    static QString composeDocument(const QString &html, const PreviewCardGeometry &geometry, const QMargins &padding);

Q_SIGNALS:
    // The engine finished loading the current document.
    void loadFinished(bool ok);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void rebuild();
    void fitWidth();

    Inputs m_inputs;
    bool m_rendered = false;
    PreviewCardGeometry m_geometry;
    double m_scale = 1;
    QStackedLayout *m_stack = nullptr;
    QLabel *m_emptyText = nullptr;
    QWidget *m_page = nullptr;
    MailWebView *m_view = nullptr;
};
