#pragma once
// Sound effects by index into the audio manager's sources.
enum class AudioListing {
    Move = 0,
    Hit = 1,
    Select = 2,
    Check = 3,
    Lost = 4,
    Win = 5,
    Battle_Start = 6,
    Player_Join = 7,
    Player_out = 8,
    New_Message = 9,
    Drop = 10
};
inline constexpr int AUDIO_LISTING_COUNT = 11;
