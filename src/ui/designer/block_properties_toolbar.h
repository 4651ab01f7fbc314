// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "core/document/mail_block.h"
#include "ui/designer/block_property_writer.h"

#include <QCoroTask>
#include <QFrame>
#include <QHash>
#include <QPointer>

class BuilderNotifier;
class DesignerDialogs;
class PropertySlider;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QToolButton;

// The floating editor of the kind-specific properties of the block being edited (pictures,
// buttons, spacers, columns). It keeps no values: it shows the block as the document holds it
// after every change and writes each change at once. Text fields keep what is typed in them
// while the toolbar is open for the block; they show stored values again when they are made
// anew (the toolbar reopened, a picture action ended, the size fields shown again).
class BlockPropertiesToolbar : public QFrame
{
    Q_OBJECT
public:
    BlockPropertiesToolbar(BuilderNotifier &builder, DesignerDialogs &dialogs, const QString &blockId,
                           QWidget *parent = nullptr);

    bool isBusy() const { return m_busy; }
    // The control writing `key` (the picture actions are "pickImage" and "cropImage").
    QWidget *control(const QString &key) const { return m_controls.value(key); }
    QLabel *valueLabel(const QString &key) const { return m_valueLabels.value(key); }

    // The bytes a picked picture is stored as: wider than 1200 px shrunk to 1200 px wide,
    // then JPEG at quality 85; bytes that are no picture come back unchanged.
    static QByteArray resizeAndConvertToJpg(const QByteArray &bytes);
    // Whether picked bytes are a picture at all.
    static bool isPicture(const QByteArray &bytes);

    QCoro::Task<> pickImageFile();
    QCoro::Task<> cropImage(QString url);

Q_SIGNALS:
    // A picture action ended (written, cancelled or failed).
    void pictureActionFinished();

private:
    void rebuild();
    void render();
    void buildImage(const MailBlock &block);
    void buildButton(const MailBlock &block);
    void buildSpacer(const MailBlock &block);
    void buildColumns(const MailBlock &block);

    QLineEdit *textField(const char *key, const QString &label, const QString &text, int width, bool isNumber,
                         double numberDefault = 0);
    QComboBox *dropdown(const char *key, const QList<std::pair<QString, QString>> &entries);
    QToolButton *colorButton(const char *key, const QString &tooltip, bool isText);
    QToolButton *toggle(const char *key, int glyph, const QString &tooltip);
    QWidget *slider(const char *key, const QString &label, const QString &tooltip, int minimum, int maximum);
    QToolButton *iconButton(const QString &key, int glyph, const QString &tooltip);
    void setBusy(bool busy);

    BlockPropertyWriter m_writer;
    DesignerDialogs &m_dialogs;
    bool m_busy = false;
    QWidget *m_content = nullptr;
    QHash<QString, QWidget *> m_controls;
    QHash<QString, QLabel *> m_valueLabels;
    QList<QWidget *> m_sizeControls;
    bool m_sizeShown = true;
};
