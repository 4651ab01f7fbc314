// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Every key of the user settings (settings.json through PreferencesService), in one place. The
// keys are part of the stored file: a key is never renamed.
namespace SettingKeys {

inline constexpr char appLanguage[] = "app_language"; // also the one key of global_settings.json
inline constexpr char themeMode[] = "theme_mode";
inline constexpr char collapsedFolderIds[] = "collapsed_folder_ids";

inline constexpr char windowX[] = "window_x";
inline constexpr char windowY[] = "window_y";
inline constexpr char windowWidth[] = "window_width";
inline constexpr char windowHeight[] = "window_height";

inline constexpr char installationGuid[] = "installation_guid";
inline constexpr char installationKey[] = "installation_key";
inline constexpr char installationKeyPrefix[] = "installation_key_prefix";
inline constexpr char aiTokens[] = "ai_tokens";

inline constexpr char scheduledCampaignsEnabled[] = "scheduled_campaigns_enabled";
inline constexpr char scheduledCampaignsMaxDelayHours[] = "scheduled_campaigns_max_delay_hours";
inline constexpr char scheduledCampaignsLastRun[] = "scheduled_campaigns_last_run";

// Whether a campaign adds the unsubscribe header, the unsubscribe footer and the tracking footer.
inline constexpr char autoUnsubscribeHeader[] = "auto_unsub_header";
inline constexpr char autoUnsubscribeFooter[] = "auto_unsub_footer";
inline constexpr char autoUnsubscribeTrackingFooter[] = "auto_unsub_tracking_footer";

// Each replaces a built-in default when set (see settingText).
inline constexpr char trackingBaseUrl[] = "tracking_base_url";
inline constexpr char trackingSaltWeb[] = "tracking_salt_web";
inline constexpr char trackingSaltNative[] = "tracking_salt_native";
inline constexpr char trackingSaltTracking[] = "tracking_salt_tracking";
inline constexpr char relaymarkApiBase[] = "relaymark_api_base";
inline constexpr char sendquayApiBase[] = "sendquay_api_base";
inline constexpr char aiServiceBaseUrl[] = "ai_service_base_url";
inline constexpr char spamCheckBaseUrl[] = "spam_check_base_url";

// The AI newsletter generator's last tone, page address and description.
inline constexpr char aiNewsletterTone[] = "ai_newsletter_tone";
inline constexpr char aiNewsletterUrl[] = "ai_newsletter_url";
inline constexpr char aiNewsletterPrompt[] = "ai_newsletter_prompt";

// The contacts grid's layout: column order, widths and visibility (JSON texts), and its sort.
inline constexpr char contactsColumnOrder[] = "newsletter_contacts_column_order";
inline constexpr char contactsColumnWidths[] = "newsletter_contacts_column_widths";
inline constexpr char contactsVisibleColumns[] = "newsletter_contacts_visible_columns";
inline constexpr char contactsSortColumn[] = "newsletter_contacts_sort_column";
inline constexpr char contactsSortAscending[] = "newsletter_contacts_sort_ascending";

// The number of rows of the disposable-domain table, as decimal text (kept once positive).
inline constexpr char totalDisposableDomainsCount[] = "total_disposable_domains_count";
// The two DNS-over-HTTPS services of list verification (scheme, host and port; the path is the
// service's own). Each replaces the published service when set.
inline constexpr char dnsOverHttpsPrimary[] = "dns_over_https_primary";
inline constexpr char dnsOverHttpsSecondary[] = "dns_over_https_secondary";
// The web-font server the PDF reports' fonts are fetched from (each font's path is added to it).
inline constexpr char pdfFontsBaseUrl[] = "pdf_fonts_base_url";

}

// Keys of the settings table inside the database (DB01_IMPOSTAZIONI).
namespace DatabaseSettingKeys {

inline constexpr char templateDefaultsVersion[] = "TEMPLATE_PREDEFINITI_VERSIONE";
// The version of the shipped disposable-domain list the table was last filled from.
inline constexpr char disposableDomainsVersion[] = "DOMINI_USA_E_GETTA_VERSIONE";

}
