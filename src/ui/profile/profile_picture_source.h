// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QString>
#include <optional>

class QWidget;

// Where a new profile picture comes from: a file the user picks, then the square cut from it.
// The standard one opens the desktop's file dialog and the crop dialog; tests answer for the user.
class ProfilePictureSource
{
public:
    virtual ~ProfilePictureSource() = default;
    // Nothing when the user cancelled.
    virtual QCoro::Task<std::optional<QString>> pickPicture(QWidget *parent) = 0;
    // JPEG bytes; nothing when cancelled or failed.
    virtual QCoro::Task<std::optional<QByteArray>> cropToSquare(QString file, QWidget *parent) = 0;

    static ProfilePictureSource &standard();
};
