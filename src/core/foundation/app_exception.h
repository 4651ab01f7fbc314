// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <exception>
#include <string>

// The one error type that services throw. The message is already translated; callers show
// it (without the prefix) or store its text form on a row.
class AppException : public std::exception
{
public:
    explicit AppException(QString message);

    const QString &message() const { return m_message; }
    // "Exception: " followed by the message: the form stored on recipient rows.
    QString toString() const;
    const char *what() const noexcept override { return m_what.c_str(); }

    // Drops the "Exception: " prefix from an error text before it is shown to the user.
    static QString stripPrefix(const QString &text);
    // The text form of any caught error: "Exception: " + message for ours, what() for others.
    static QString textOf(const std::exception_ptr &error);

private:
    QString m_message;
    std::string m_what;
};
