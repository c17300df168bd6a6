#pragma once
// Opens a record in the game scene's review: one chosen on the records page, or the file
// named by --open, which is read before the first change of scene. A file that cannot be
// read leaves a message for the menu and changes nothing else.
#include <string>

#include "records/MatchRecord.h"

class RecordOpener {
public:
    // The next game scene starts in the review of this record; the loader takes it there.
    static void OpenInReview(records::MatchRecord record);

    // Remembered by main from the command line.
    static void SetStartupFile(std::string path);
    // Reads the startup file once. True when a record was read and is waiting for the game
    // scene (ReviewSession::OpenNext); false with no file or a bad one (see TakeStartupError).
    static bool TakeStartupRecord();
    // The player's message about a startup file that could not be opened, in the current
    // language ("" when there is none); given once.
    static std::string TakeStartupError();
    // A file name as the message shows it: at most SHOWN_NAME_CHARACTERS, cut in the middle
    // (the start and the extension stay), so the message keeps to the dialog.
    static constexpr size_t SHOWN_NAME_CHARACTERS = 24;
    static std::string ShownName(const std::string& name);
    // Forgets both (tests).
    static void Reset();
};
