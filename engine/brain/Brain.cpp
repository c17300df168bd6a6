/*
 * Turns protocol lines into engine calls and answers. HandleLine trims a line and dispatches on
 * its first word, except between BOARD and DONE, when lines are collected as stones and only
 * replayed at DONE. BEGIN, TURN and DONE end in PlayAndAnswer, which sets the time budget,
 * searches, steers clear of marked crossings, places the stone and sends it. There is no engine
 * until a START succeeds, while INFO values may come earlier and outlive the game.
 */
#include "engine/brain/Brain.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>

namespace gomoku {
namespace {

// Searcher threads the brain accepts from INFO thread_num.
constexpr int64_t MAX_THREADS = 64;

// Stripping '\r' lets input with CRLF line ends work; a line of nothing but blanks becomes empty.
std::string Trim(const std::string& s) {
    size_t b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return "";
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// Input named back in an answer: a manager may send a line of any length, and an answer
// that repeats all of it would cost as much again to send and to log.
constexpr size_t ECHO_LIMIT = 40;

// The cut moves back while it points at a continuation byte. If a three-byte character fills bytes
// 39 to 41, the cut goes from 40 to 39 and the whole character is dropped.
std::string Echo(const std::string& text) {
    if (text.size() <= ECHO_LIMIT) return text;
    size_t cut = ECHO_LIMIT;
    // Never end inside a UTF-8 sequence.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;
    return text.substr(0, cut) + "...";
}

std::string Upper(std::string s) {
    // toupper is undefined for negative values, which a plain char above 127 can have, hence the
    // cast.
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Parses "a,b" or "a,b,c" into ints; false on anything else.
bool ParseInts(const std::string& text, int* values, int count) {
    // With commas turned into blanks, "7,8" and "7 , 8" read alike. On failure some of `values`
    // may already be written, so callers must not use them.
    std::string s = text;
    std::replace(s.begin(), s.end(), ',', ' ');
    std::istringstream in(s);
    for (int i = 0; i < count; ++i)
        if (!(in >> values[i])) return false;
    // Anything left over is an error: "7,8,9" fails when two numbers are wanted, and so does
    // "7,8x".
    std::string rest;
    return !(in >> rest);
}

bool ParseInt64(const std::string& text, int64_t& value) {
    std::istringstream in(text);
    std::string rest;
    return (in >> value) && !(in >> rest);
}

}  // namespace

Brain::Brain(std::ostream& out) : out(out) {}

void Brain::Send(const std::string& line) {
    // endl flushes, so the manager gets the answer at once instead of waiting while it sits in a
    // buffer.
    out << line << std::endl;
}

bool Brain::HandleLine(const std::string& raw) {
    std::string line = Trim(raw);
    if (line.empty()) return true;
    // While a board is being read, every line that is not blank or DONE counts as a stone line,
    // command words included.
    if (readingBoard) {
        if (Upper(line) == "DONE")
            HandleDone();
        else
            HandleBoardLine(line);
        return true;
    }
    size_t space = line.find(' ');
    // Without a space the position is npos and substr takes the whole line. Command words match in
    // either case, unlike the INFO keys.
    std::string command = Upper(line.substr(0, space));
    std::string args = space == std::string::npos ? "" : Trim(line.substr(space + 1));

    if (command == "END") return false;
    if (command == "START")
        HandleStart(args);
    else if (command == "RESTART")
        HandleRestart();
    else if (command == "BEGIN")
        HandleBegin();
    else if (command == "TURN")
        HandleTurn(args);
    else if (command == "BOARD") {
        // Without a game the reading mode stays off, so the stone lines that follow are each
        // answered as unknown commands.
        if (RequireGame()) {
            readingBoard = true;
            boardStones.clear();
        }
    } else if (command == "TAKEBACK")
        HandleTakeback(args);
    else if (command == "INFO")
        HandleInfo(args);
    else if (command == "ABOUT")
        HandleAbout();
    else
        Send("UNKNOWN command " + Echo(command));
    return true;
}

bool Brain::RequireGame() {
    if (engine) return true;
    Send("ERROR no game: send START first");
    return false;
}

void Brain::HandleStart(const std::string& args) {
    int size = 0;
    // The range is checked here because Board only asserts it. A refused START leaves a running
    // game as it was.
    if (!ParseInts(args, &size, 1) || size < MIN_SIZE || size > MAX_SIZE) {
        Send("ERROR unsupported board size, use " + std::to_string(MIN_SIZE) + " to " +
             std::to_string(MAX_SIZE));
        return;
    }
    CreateEngine(size);
    marks.clear();
    Send("OK");
}

void Brain::CreateEngine(int size) {
    // Half the memory allowance goes to the table, leaving room for the rest.
    size_t tt = TranspositionTable::MAX_BYTES;
    // An allowance of 0 means no limit was given. One of 1000000 bytes caps the table at 500000,
    // or at MAX_BYTES if that is less.
    if (maxMemoryBytes > 0) tt = std::min<size_t>(tt, size_t(maxMemoryBytes) / 2);
    engine = std::make_unique<Engine>(size, tt);
}

void Brain::HandleRestart() {
    if (!RequireGame()) return;
    // The engine is kept, so a max_memory value received during the game does not resize the table
    // here; the next START does that.
    engine->NewGame(engine->Size());
    marks.clear();
    Send("OK");
}

void Brain::HandleBegin() {
    if (!RequireGame()) return;
    if (engine->GetBoard().StoneCount() != 0) {
        Send("ERROR BEGIN on a board that is not empty");
        return;
    }
    PlayAndAnswer();
}

void Brain::HandleTurn(const std::string& args) {
    if (!RequireGame()) return;
    int xy[2];
    if (!ParseInts(args, xy, 2)) {
        Send("ERROR TURN expects x,y");
        return;
    }
    if (!engine->Play(xy[0], xy[1])) {
        Send("ERROR TURN " + Echo(args) + " is off the board or taken");
        return;
    }
    // The opponent played on a marked crossing: the manager no longer holds it back.
    marks.erase(std::remove(marks.begin(), marks.end(), MakePos(xy[0], xy[1])), marks.end());
    PlayAndAnswer();
}

// Only the form and the field are checked here. Coordinates wait for HandleDone, and a rejected
// line is reported but does not end the reading.
void Brain::HandleBoardLine(const std::string& line) {
    int v[3];
    if (!ParseInts(line, v, 3) || v[2] < 1 || v[2] > 3) {
        Send("ERROR BOARD expects x,y,field lines and DONE");
        return;
    }
    boardStones.push_back({v[0], v[1], v[2]});
}

void Brain::HandleDone() {
    readingBoard = false;
    // Stones come in play order; with equal counts we moved first (black).
    // Field 3 marks a crossing (a winning line or a forbidden point in some
    // managers): it is nobody's stone, so it neither counts nor goes on the board.
    int own = 0, theirs = 0;
    // Counting needs its own pass, since the colours must be known before the first stone is
    // placed. With 2 own and 3 of theirs, black has moved once more, so we are white.
    for (const BoardStone& s : boardStones) {
        if (s.field == 1) ++own;
        if (s.field == 2) ++theirs;
    }
    Color ownColor = own == theirs ? BLACK : WHITE;
    engine->NewGame(engine->Size());
    marks.clear();
    for (const BoardStone& s : boardStones) {
        const Board& board = engine->GetBoard();
        if (s.field == 3) {
            // Contains has to come before MakePos, as off-board coordinates can land on another
            // crossing: (28, 0) and (0, 1) both give 144.
            Pos q = board.Contains(s.x, s.y) ? MakePos(s.x, s.y) : NO_POS;
            if (q != NO_POS && board.IsEmpty(q) && std::find(marks.begin(), marks.end(), q) == marks.end()) {
                marks.push_back(q);
                continue;
            }
            Send("ERROR BOARD mark " + std::to_string(s.x) + "," + std::to_string(s.y) +
                 " is off the board or taken");
            // An error drops the stones and marks set so far, leaving an empty board and no move
            // in answer.
            engine->NewGame(engine->Size());
            marks.clear();
            return;
        }
        // A stone on a marked crossing is refused, just as a mark on a stone is, so the order of
        // the lines does not matter.
        bool marked = board.Contains(s.x, s.y) &&
                      std::find(marks.begin(), marks.end(), MakePos(s.x, s.y)) != marks.end();
        Color c = s.field == 2 ? Opponent(ownColor) : ownColor;
        if (marked || !engine->Place(s.x, s.y, c)) {
            Send("ERROR BOARD stone " + std::to_string(s.x) + "," + std::to_string(s.y) +
                 " is off the board or taken");
            engine->NewGame(engine->Size());
            marks.clear();
            return;
        }
    }
    // The search and the answer both use the engine's side to move, so it is set to our colour
    // once the stones are down.
    engine->SetSideToMove(ownColor);
    PlayAndAnswer();
}

void Brain::HandleTakeback(const std::string& args) {
    if (!RequireGame()) return;
    int xy[2];
    const Board& board = engine->GetBoard();
    if (!ParseInts(args, xy, 2) || !board.Contains(xy[0], xy[1])) {
        Send("ERROR TAKEBACK expects x,y on the board");
        return;
    }
    // Only the last stone can go, so several moves are taken back newest first. On an empty board
    // LastMove is NO_POS, which matches no crossing.
    if (board.LastMove() != MakePos(xy[0], xy[1])) {
        Send("ERROR TAKEBACK " + Echo(args) + " is not the most recent stone");
        return;
    }
    engine->Undo();
    Send("OK");
}

// Answers only to report a problem, and keys it does not know are passed over in silence. Times
// and threads take effect at the next move.
void Brain::HandleInfo(const std::string& args) {
    size_t space = args.find(' ');
    std::string key = args.substr(0, space);
    std::string value = space == std::string::npos ? "" : Trim(args.substr(space + 1));
    int64_t number = 0;
    bool isNumber = ParseInt64(value, number);
    bool isTime = key == "timeout_turn" || key == "timeout_match" || key == "time_left";
    // Negative times are refused; in timeLeftMs a negative value means that no time has been told
    // yet.
    if (isTime && isNumber && number < 0) {
        Send("ERROR INFO " + key + " expects milliseconds, 0 or more");
    } else if (key == "timeout_turn" && isNumber)
        timeoutTurnMs = number;
    else if (key == "timeout_match" && isNumber)
        timeoutMatchMs = number;
    else if (key == "time_left" && isNumber)
        timeLeftMs = number;
    else if (key == "max_memory" && isNumber) {
        maxMemoryBytes = number;
        // Managers send the limit right after START: resize while the board is still empty.
        if (engine && engine->GetBoard().StoneCount() == 0) CreateEngine(engine->Size());
    } else if (key == "thread_num" && isNumber) {
        if (number < 1 || number > MAX_THREADS)
            Send("ERROR INFO thread_num expects 1 to " + std::to_string(MAX_THREADS));
        else
            threads = int(number);
    } else if (key == "rule" && isNumber) {
        // The value is not stored: rule 1 or 4 brings the message and play goes on as before,
        // while 0 and 2 pass silently.
        if (number & 1 || number & 4) Send("MESSAGE only the freestyle rule is played: five or more wins");
    } else if (key == "game_type" || key == "folder" || key == "evaluate") {
        // Accepted and not needed.
    } else if (!isNumber && (key == "timeout_turn" || key == "timeout_match" || key == "time_left" ||
                             key == "max_memory" || key == "rule" || key == "thread_num")) {
        Send("ERROR INFO " + key + " expects a number");
    }
}

void Brain::HandleAbout() {
    Send("name=\"GomokuEngine\", version=\"1.0\", author=\"Gomoku project\", country=\"-\"");
}

// Works before START too, with a stone count of 0. Nothing here counts the time left down, so it
// is as fresh as the last INFO time_left.
TimeBudget Brain::NextMoveBudget() const {
    TurnClock clock;
    clock.turnMs = timeoutTurnMs;
    clock.matchMs = timeoutMatchMs;
    clock.leftMs = timeLeftMs;
    clock.stones = engine ? engine->GetBoard().StoneCount() : 0;
    return BudgetForTurn(clock);
}

// The search sees a marked crossing as empty: if it chose one, the best other
// root move is played, or else the free crossing nearest the centre.
Pos Brain::AvoidMarks(const SearchResult& result) const {
    // NO_POS counts as not free, so a search without a move also falls through to the scan below.
    auto free = [&](Pos q) { return q != NO_POS && std::find(marks.begin(), marks.end(), q) == marks.end(); };
    if (free(result.best)) return result.best;
    for (const RootMove& rm : result.rootMoves)
        if (free(rm.move)) return rm.move;
    const Board& board = engine->GetBoard();
    int centre = board.Size() / 2;
    // Distance in king's steps: on a 15x15 board the centre is 7,7 and 9,8 is 2 away. Among equals
    // the first in board order stays.
    auto distance = [&](Pos q) { return std::max(std::abs(PosX(q) - centre), std::abs(PosY(q) - centre)); };
    Pos nearest = NO_POS;
    for (Pos q : board.AllCrossings())
        if (board.IsEmpty(q) && free(q) && (nearest == NO_POS || distance(q) < distance(nearest)))
            nearest = q;
    // Still NO_POS when no empty, unmarked crossing is left.
    return nearest;
}

void Brain::PlayAndAnswer() {
    SearchLimits limits = LimitsForLevel(MAX_LEVEL, 0);
    TimeBudget budget = NextMoveBudget();
    // The budget replaces the time limits that came with the level.
    limits.timeMs = budget.hardMs;
    limits.softTimeMs = budget.softMs;
    limits.threads = threads;
    Pos best = AvoidMarks(engine->Think(limits));
    if (best == NO_POS) {
        Send("ERROR the board is full");
        return;
    }
    // Our own stone must go on the board as well, or the next TURN would be played against a
    // position without it.
    engine->Place(PosX(best), PosY(best), engine->SideToMove());
    Send(std::to_string(PosX(best)) + "," + std::to_string(PosY(best)));
}

}  // namespace gomoku
