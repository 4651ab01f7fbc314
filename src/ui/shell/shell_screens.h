// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class ProviderScope;
class QWidget;

// The screens the shell hosts that work over the application's services. The application's are
// made over those services; the shell takes the containers of its scope and hands the scope on.
class ShellScreens
{
public:
    virtual ~ShellScreens() = default;

    virtual QWidget *contacts(ProviderScope &scope, QWidget *parent) = 0;
    virtual QWidget *campaigns(ProviderScope &scope, QWidget *parent) = 0;
};
