// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractButton>
#include <QWidget>
#include <optional>

// The folder dialogs' colour chooser: a "Standard" pill for no colour, then one circle per
// palette colour, wrapping. A stored colour outside the palette marks nothing and stays chosen
// until the user picks another.
class FolderColorChooser : public QWidget
{
    Q_OBJECT
public:
    explicit FolderColorChooser(QWidget *parent = nullptr);

    std::optional<QString> chosen() const { return m_chosen; }
    void setChosen(const std::optional<QString> &colour);
    // The pill first, then the palette's circles in order.
    const QList<QAbstractButton *> &choices() const { return m_choices; }
    // The choice drawn as chosen, or null when none is (a colour outside the palette).
    QAbstractButton *markedChoice() const;

Q_SIGNALS:
    void chosenChanged();

private:
    std::optional<QString> m_chosen;
    QList<QAbstractButton *> m_choices;
};

// The icon chooser: one tile per icon key; the chosen one in the dialog's accent colour.
class FolderIconChooser : public QWidget
{
    Q_OBJECT
public:
    explicit FolderIconChooser(QWidget *parent = nullptr);

    QString chosen() const { return m_chosen; }
    void setChosen(const QString &key);
    // The chosen tile's colour follows the dialog's accent; a light accent gives way to a sky
    // blue unless `keepLightAccent` (the contacts screen's variant).
    void setAccent(const QColor &accent, bool keepLightAccent = false);
    const QList<QAbstractButton *> &tiles() const { return m_tiles; }
    QColor chosenTileColor() const { return m_tileColor; }

Q_SIGNALS:
    void chosenChanged();

private:
    QString m_chosen;
    QColor m_tileColor;
    double m_fill = 0.15;
    QList<QAbstractButton *> m_tiles;

    friend class IconTile;
};
