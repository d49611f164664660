// The fixed interface texts: one row of the localisation table's first sheet per element,
// addressed by position. The keys name each row for translators and are checked on loading.
#pragma once

#include <array>
#include <string_view>

namespace bp {

enum class FixedText : int {
    StartPlay,     // start page: start a puzzle game
    StartBook,     // start page: open the sushi book
    StartRanking,  // start page: open the leaderboard
    TabPuzzle,     // title menu buttons, one per page
    TabPet,
    TabSettings,
    TabCredits,
    SettingsMusic,  // settings page labels
    SettingsEffects,
    SettingsLanguage,
    SettingsPlayerName,
    SettingsPetName,
    SettingsShare,
    CreditsHeading,  // credits page
    CreditsWeb,
    CreditsSkipdash,
    CreditsTumblebox,
    NameHeading,  // first-run name view
    NameConfirm,
    NameLater,
    ResultRetry,  // end-of-game result table
    ResultTitle,
    PetStatus,  // pet room status line (replaced when the pet dies)
    PetSkins,   // pet room buttons
    PetBackgrounds,
    PetGifts,
    HowToPlayHeading,  // first-play information view
    HowToPlayBody,
    HowToPlayStart,
    BoardNext,  // board interface
    BoardBest,
    BoardHint,
    Close,  // close controls of lists and popups
    ResultHeading,
    ShareCopied,  // brief notice after the score went to the clipboard
    AdHeading,    // the house advertisement card
    AdSkipdash,
    AdTumblebox,
    AdRewardIn,  // before the seconds left until the reward
    AdRewardReady,
    ResultRetryAd,        // result table: watch an advertisement for a bigger board
    ScreenshotSaved,      // brief notice after F12
    StorageRefused,       // brief notice when the browser refuses to save (web build)
    NameHint,             // shown in an empty name field
    CreditsTeam,          // credits page: who made the game
    RankingVerified,      // leaderboard: what the seal means
    ReplayHeading,        // a verified game's replay: its caption, before the player's name
    ReplayEnded,          // shown over the final board
    ReplayUnavailable,    // brief notice when a replay cannot be fetched
    SentWhenOnline,       // second line of the offline notice when a name or score waits to be sent
    SaveRecovered,        // notice at start when the save file was damaged and what could be read was kept
    NameBlank,            // brief notice: a name of only spaces or characters that draw nothing
    NameRefused,          // brief notice: a name the online service would refuse for another reason
    AdUnavailable,        // brief notice when advertisements are off
    PetUnnamed,           // shown in place of the pet's name until it is named
    RankingEmpty,         // leaderboard: no scores posted yet
    RankingUnavailable,   // leaderboard: the read failed or the game is offline
    TurnUpright,          // a phone held sideways: asks to turn it upright
    SettingsVibrationOn,  // settings page: the vibration toggle as it stands
    SettingsVibrationOff,
    Count
};

inline constexpr std::array<std::string_view, static_cast<int>(FixedText::Count)> kFixedTextKeys{
    "start_play",
    "start_book",
    "start_ranking",
    "tab_puzzle",
    "tab_pet",
    "tab_settings",
    "tab_credits",
    "settings_music",
    "settings_effects",
    "settings_language",
    "settings_player_name",
    "settings_pet_name",
    "settings_share",
    "credits_heading",
    "credits_web",
    "credits_skipdash",
    "credits_tumblebox",
    "name_heading",
    "name_confirm",
    "name_later",
    "result_retry",
    "result_title",
    "pet_status",
    "pet_skins",
    "pet_backgrounds",
    "pet_gifts",
    "how_to_play_heading",
    "how_to_play_body",
    "how_to_play_start",
    "board_next",
    "board_best",
    "board_hint",
    "close",
    "result_heading",
    "share_copied",
    "ad_heading",
    "ad_skipdash",
    "ad_tumblebox",
    "ad_reward_in",
    "ad_reward_ready",
    "result_retry_ad",
    "screenshot_saved",
    "storage_refused",
    "name_hint",
    "credits_team",
    "ranking_verified",
    "replay_heading",
    "replay_ended",
    "replay_unavailable",
    "sent_when_online",
    "save_recovered",
    "name_blank",
    "name_refused",
    "ad_unavailable",
    "pet_unnamed",
    "ranking_empty",
    "ranking_unavailable",
    "turn_upright",
    "settings_vibration_on",
    "settings_vibration_off",
};

}  // namespace bp
