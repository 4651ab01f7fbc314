// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The outside services of the message tools. The addresses are only the defaults of the
// settings SettingKeys::aiServiceBaseUrl and spamCheckBaseUrl: code reads the settings (tests
// point them at local peers).
namespace MessageToolsSettings {

inline constexpr char kAiBaseUrl[] = "https://ai.corvane.app";
inline constexpr char kSpamCheckBaseUrl[] = "https://spamcheck.postmarkapp.com";

// The sender of a spam-check test message when the user has no address of their own.
inline constexpr char kFallbackSender[] = "newsletter@corvane.app";
inline constexpr char kFallbackDomain[] = "corvane.app";

}
