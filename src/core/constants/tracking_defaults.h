// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Values shared with our tracking server. They are only the defaults of settings of the same
// purpose (see TrackingSettings::fromPreferences); code reads the settings, never these directly.
namespace TrackingDefaults {

inline constexpr char kBaseUrl[] = "https://track.corvane.app";
// Printable ASCII: 20, 23 and 25 characters, as the server expects.
inline constexpr char kSaltWeb[] = "QPm2ri3~v0D1Za3ZPLD4";
inline constexpr char kSaltNative[] = "IeTX-k8Pmiblac0C4EL!Uhh";
inline constexpr char kSaltTracking[] = "Gb*oG0MFqiugJ~BjKyuvdcu4f";

}
