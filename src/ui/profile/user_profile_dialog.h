// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ui/widgets/custom_alert_dialog.h"

#include <QImage>
#include <QVariantMap>
#include <chrono>

class BusySpinner;
class ProfilePictureSource;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QToolButton;
class UserProfile;

// The round picture of the profile dialog: a spinner while the picture changes, else the picture
// or the initials; a red bin at the lower left while there is a picture and a green camera at
// the lower right.
class ProfileAvatarView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int diameter = 104;

    explicit ProfileAvatarView(QWidget *parent = nullptr);
    void show(const QImage &picture, const QString &initials, bool busy);

    QToolButton *deleteButton() const { return m_delete; }
    QToolButton *cameraButton() const { return m_camera; }
    bool showsPicture() const { return !m_picture.isNull(); }
    const QString &initials() const { return m_initials; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QImage m_picture;
    QString m_initials;
    bool m_busy = false;
    BusySpinner *m_spinner;
    QToolButton *m_delete;
    QToolButton *m_camera;
};

// The user's profile: picture, display name and AI token balance. The name is edited in place
// ("Modifica Dati", then "Salva Modifiche" or "Annulla"); the picture is replaced by a square
// cut from a picked file, or deleted.
class UserProfileDialog : public CustomAlertDialog
{
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds savedPicturePause{600};
    static constexpr std::chrono::milliseconds deletedPicturePause{400};

    // `profileMap`: "nome" (unused: the name is read from the settings) and "tokens_ai".
    UserProfileDialog(UserProfile &profile, ProfilePictureSource &pictures, const QVariantMap &profileMap,
                      QWidget *parent = nullptr);

    ProfileAvatarView *avatar() const { return m_avatar; }
    QLabel *headerName() const { return m_headerName; }
    QLabel *headerTokens() const { return m_headerTokens; }
    QLabel *nameValue() const { return m_nameValue; }
    QLineEdit *nameField() const { return m_nameField; }
    QLabel *tokensValue() const { return m_tokensValue; }
    QPushButton *editButton() const { return m_edit; }
    QPushButton *cancelButton() const { return m_cancel; }
    QPushButton *saveButton() const { return m_save; }
    bool isEditing() const { return m_editing; }
    bool isPictureBusy() const { return m_pictureBusy; }

    void _loadLocalImage();
    void _saveProfile();
    QCoro::Task<> _pickAndSaveImage();
    QCoro::Task<> _deleteImage();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QWidget *buildHeader(const QString &tokens);
    QWidget *buildBody(const QString &tokens);
    void setEditing(bool editing);
    void render();
    // The picture is as it was: the spinner goes and the user reads why.
    void pictureWorkFailed(const QString &message);

    UserProfile &m_profile;
    ProfilePictureSource &m_pictures;
    QImage m_picture;
    bool m_editing = false;
    bool m_saving = false;
    bool m_pictureBusy = false;
    ProfileAvatarView *m_avatar = nullptr;
    QLabel *m_headerName = nullptr;
    QLabel *m_headerTokens = nullptr;
    QStackedWidget *m_nameStack = nullptr;
    QLabel *m_nameValue = nullptr;
    QLineEdit *m_nameField = nullptr;
    QLabel *m_tokensValue = nullptr;
    QPushButton *m_edit = nullptr;
    QPushButton *m_cancel = nullptr;
    QPushButton *m_save = nullptr;
};
