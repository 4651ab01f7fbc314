// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QUrl>

class QObject;
class QWebEngineProfile;

// The browser engine that draws e-mail HTML inside the application. Pages load from an
// in-memory scheme (no size limit, no file on disk), never run JavaScript, never reach local
// files and fetch nothing but http(s) pictures; data: pictures are inline.
namespace MailWebEngine {

inline constexpr char scheme[] = "corvane-mail";

// Must run before the QApplication is created: the sandbox is switched off only when running
// as root (Chromium refuses to start otherwise), contexts are shared as the engine requires,
// and the mail scheme is registered. Tests also switch the GPU off.
void prepareProcess(bool forTests = false);

// The one off-the-record profile every mail page uses.
QWebEngineProfile *profile();

// Makes `html` loadable at the returned address until release() is called with it.
QUrl publish(const QString &html);
void release(const QUrl &url);

// Deleted before the profile when the application ends (pages must go first).
void deleteBeforeShutdown(QObject *object);

// Deletes those objects and the profile. Call it while the QApplication still exists (the
// views cannot be destroyed once it is being torn down); it runs again harmlessly at exit.
void shutdown();

}
