// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCoroTask>
#include <QImage>
#include <QMenu>
#include <QPointer>
#include <QWidget>
#include <chrono>

class BusySpinner;
class ProviderScope;
struct ShellContext;

// The user's round badge at the right end of the toolbar: the profile picture, or the initials
// of the display name, and the user menu (profile, video guides, settings, about) on a click.
class ToolbarUserAvatar : public QWidget
{
    Q_OBJECT
public:
    static constexpr int diameter = 36;
    // The pause before the picture is read again after the profile dialog closed.
    static constexpr std::chrono::milliseconds reloadDelay{600};

    ToolbarUserAvatar(ProviderScope &scope, ShellContext &context, QWidget *parent = nullptr);

    QSize sizeHint() const override { return {diameter, diameter}; }
    bool isReloadingImage() const { return m_isReloadingImage; }
    bool showsPicture() const { return !m_picture.isNull(); }
    // What the badge shows when there is no picture.
    QString initialsShown() const;
    // The menu on screen, while it is open.
    QMenu *userMenu() const { return m_menu.data(); }

    void _showUserMenu();
    QCoro::Task<> _openUserProfile();
    void _openSettings();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void _loadLocalImage();
    void setReloading(bool reloading);

    ProviderScope &m_scope;
    ShellContext &m_context;
    QImage m_picture;
    bool m_isReloadingImage = false;
    BusySpinner *m_spinner;
    QPointer<QMenu> m_menu;
};
