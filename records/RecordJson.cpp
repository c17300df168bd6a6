#include "records/RecordJson.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>

#include "records/RecordFormats.h"

namespace records {
namespace {

using nlohmann::json;

constexpr const char* MODE_NAMES[] = {"SinglePlayer", "TwoPlayer", "Online", "Imported"};
constexpr const char* OUTCOME_NAMES[] = {"FirstMoverWins", "SecondMoverWins", "Draw", "Unfinished"};
constexpr const char* MARK_NAMES[] = {"None", "Best", "Good", "Inaccuracy", "Mistake", "Blunder"};

template <class E, size_t N>
const char* NameOf(E value, const char* const (&names)[N]) {
    auto index = static_cast<size_t>(value);
    return index < N ? names[index] : names[0];
}

template <class E, size_t N>
bool ValueOf(const std::string& name, const char* const (&names)[N], E& out) {
    for (size_t i = 0; i < N; ++i)
        if (name == names[i]) {
            out = static_cast<E>(i);
            return true;
        }
    return false;
}

// Moves are kept in the move-text notation ("h8 i9": column 'a' + x, row y + 1): a list of
// 225 [x, y] pairs in every review line made a full list slow to parse.
std::string PointText(Move m) {
    return std::string(1, static_cast<char>('a' + m.x)) + std::to_string(m.y + 1);
}

std::string MovesText(const std::vector<Move>& moves) {
    std::string out;
    for (Move m : moves) {
        if (!out.empty()) out += ' ';
        out += PointText(m);
    }
    return out;
}

// Thrown inside the reader only, with the reason a file is no usable record.
struct Damaged {
    std::string why;
};

const json& Field(const json& object, const char* key) {
    auto it = object.find(key);
    if (it == object.end()) throw Damaged{std::string("no \"") + key + "\""};
    return *it;
}

std::int64_t IntField(const json& object, const char* key, std::int64_t low, std::int64_t high) {
    const json& v = Field(object, key);
    if (!v.is_number_integer()) throw Damaged{std::string("\"") + key + "\" is not a whole number"};
    bool inRange = v.is_number_unsigned() ? v.get<std::uint64_t>() <= std::uint64_t(high) &&
                                                (low <= 0 || v.get<std::uint64_t>() >= std::uint64_t(low))
                                          : v.get<std::int64_t>() >= low && v.get<std::int64_t>() <= high;
    if (!inRange) throw Damaged{std::string("\"") + key + "\" is out of range"};
    return v.get<std::int64_t>();
}

std::string StringField(const json& object, const char* key) {
    const json& v = Field(object, key);
    if (!v.is_string()) throw Damaged{std::string("\"") + key + "\" is not a text"};
    return v.get<std::string>();
}

template <class E, size_t N>
E EnumField(const json& object, const char* key, const char* const (&names)[N]) {
    E value{};
    if (!ValueOf(StringField(object, key), names, value))
        throw Damaged{std::string("\"") + key + "\" has an unknown value"};
    return value;
}

std::optional<Move> PointFrom(std::string_view text) {
    if (text.size() < 2 || text.size() > 3 || text[0] < 'a' || text[0] >= 'a' + BOARD_SIZE)
        return std::nullopt;
    int row = 0;
    for (char c : text.substr(1)) {
        if (c < '0' || c > '9') return std::nullopt;
        row = row * 10 + (c - '0');
    }
    if (row < 1 || row > BOARD_SIZE) return std::nullopt;
    return Move{text[0] - 'a', row - 1};
}

std::vector<Move> MovesFrom(const json& v) {
    if (!v.is_string()) throw Damaged{"a move list is not a text"};
    std::string_view text = v.get_ref<const std::string&>();
    std::vector<Move> moves;
    while (!text.empty()) {
        size_t end = text.find(' ');
        std::optional<Move> m = PointFrom(text.substr(0, end));
        if (!m) throw Damaged{"a move is not a crossing of the board"};
        moves.push_back(*m);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    return moves;
}

// "-" stands for a move the engine did not give.
constexpr const char* NO_MOVE = "-";

const json& ArrayField(const json& object, const char* key, size_t size) {
    const json& v = Field(object, key);
    if (!v.is_array() || v.size() != size)
        throw Damaged{std::string("\"") + key + "\" does not cover every move"};
    return v;
}

// The review is kept by column, one list per field with an entry per move: the same data as
// a list of objects in a quarter of the bytes, which keeps a full record list quick to read.
std::vector<MoveReview> ReviewFrom(const json& v, size_t moveCount) {
    if (!v.is_object()) throw Damaged{"\"review\" is not an object"};
    const json& chances = Field(v, "firstMoverWinChance");
    if (!chances.is_array()) throw Damaged{"\"firstMoverWinChance\" is not a list"};
    size_t size = chances.size();
    if (size == 0) return {};
    if (size != moveCount) throw Damaged{"the review does not cover every move"};
    const json& marks = ArrayField(v, "mark", size);
    const json& lines = ArrayField(v, "line", size);
    const json& missed = ArrayField(v, "missedWinIn", size);
    const json& bestText = Field(v, "best");
    if (!bestText.is_string()) throw Damaged{"\"best\" is not a text"};
    std::vector<std::string_view> best;
    for (std::string_view text = bestText.get_ref<const std::string&>(); !text.empty();) {
        size_t end = text.find(' ');
        best.push_back(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    }
    if (best.size() != size) throw Damaged{"\"best\" does not cover every move"};

    std::vector<MoveReview> review(size);
    for (size_t i = 0; i < size; ++i) {
        MoveReview& r = review[i];
        if (!chances[i].is_number() || !(chances[i].get<double>() >= 0 && chances[i].get<double>() <= 1))
            throw Damaged{"a win chance is not between 0 and 1"};
        r.firstMoverWinChance = chances[i].get<float>();
        if (!marks[i].is_string() || !ValueOf(marks[i].get_ref<const std::string&>(), MARK_NAMES, r.mark))
            throw Damaged{"a move mark has an unknown value"};
        if (best[i] != NO_MOVE) {
            std::optional<Move> m = PointFrom(best[i]);
            if (!m) throw Damaged{"a best move is not a crossing of the board"};
            r.best = *m;
        }
        r.line = MovesFrom(lines[i]);
        if (!missed[i].is_number_integer() || missed[i].get<std::int64_t>() < 0 ||
            missed[i].get<std::int64_t>() > BOARD_SIZE * BOARD_SIZE)
            throw Damaged{"\"missedWinIn\" is out of range"};
        r.missedWinIn = missed[i].get<int>();
    }
    return review;
}

}  // namespace

std::string RecordToJson(const MatchRecord& record) {
    json chances = json::array(), marks = json::array(), lines = json::array(), missed = json::array();
    std::string best;
    for (const MoveReview& r : record.review) {
        // JSON has no NaN: a chance the engine could not give is written as even. Four
        // decimals are more than the curve can show.
        float chance =
            std::isfinite(r.firstMoverWinChance) ? std::clamp(r.firstMoverWinChance, 0.0f, 1.0f) : 0.5f;
        chances.push_back(std::round(double(chance) * 10000) / 10000);
        marks.push_back(NameOf(r.mark, MARK_NAMES));
        if (!best.empty()) best += ' ';
        best += r.best == Move{} ? std::string(NO_MOVE) : PointText(r.best);
        lines.push_back(MovesText(r.line));
        missed.push_back(r.missedWinIn);
    }
    json review = {{"firstMoverWinChance", chances},
                   {"mark", marks},
                   {"best", best},
                   {"line", lines},
                   {"missedWinIn", missed}};
    json out = {{"format", RECORD_FORMAT_NAME},
                {"version", RECORD_FORMAT_VERSION},
                {"id", record.id},
                {"unixTime", record.unixTime},
                {"mode", NameOf(record.mode, MODE_NAMES)},
                {"firstMoverName", record.firstMoverName},
                {"secondMoverName", record.secondMoverName},
                {"level", record.level},
                {"playerMovedFirst", record.playerMovedFirst},
                {"outcome", NameOf(record.outcome, OUTCOME_NAMES)},
                {"moves", MovesText(record.moves)},
                {"hintsUsed", record.hintsUsed},
                {"review", review}};
    // A name with broken UTF-8 must not stop the record from being saved.
    return out.dump(-1, ' ', false, json::error_handler_t::replace);
}

ParsedRecord RecordFromJson(std::string_view text) {
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded()) return {std::nullopt, "not valid JSON (cut off or damaged)"};
    if (!doc.is_object() || doc.value("format", std::string()) != RECORD_FORMAT_NAME)
        return {std::nullopt, "not a match record"};
    try {
        if (IntField(doc, "version", 1, INT32_MAX) > RECORD_FORMAT_VERSION)
            throw Damaged{"written by a newer version of the game"};
        MatchRecord r;
        r.id = StringField(doc, "id");
        r.unixTime = IntField(doc, "unixTime", 0, INT64_MAX);
        r.mode = EnumField<Mode>(doc, "mode", MODE_NAMES);
        r.firstMoverName = StringField(doc, "firstMoverName");
        r.secondMoverName = StringField(doc, "secondMoverName");
        r.level = static_cast<int>(IntField(doc, "level", 0, 1000));
        const json& movedFirst = Field(doc, "playerMovedFirst");
        if (!movedFirst.is_boolean()) throw Damaged{"\"playerMovedFirst\" is not true or false"};
        r.playerMovedFirst = movedFirst.get<bool>();
        r.outcome = EnumField<Outcome>(doc, "outcome", OUTCOME_NAMES);
        r.moves = MovesFrom(Field(doc, "moves"));
        bool taken[BOARD_SIZE][BOARD_SIZE] = {};
        for (Move m : r.moves) {
            if (taken[m.y][m.x]) throw Damaged{"two moves on one crossing"};
            taken[m.y][m.x] = true;
        }
        r.hintsUsed = static_cast<int>(IntField(doc, "hintsUsed", 0, BOARD_SIZE * BOARD_SIZE));
        r.review = ReviewFrom(Field(doc, "review"), r.moves.size());
        return {std::move(r), ""};
    } catch (const Damaged& damaged) {
        return {std::nullopt, damaged.why};
    } catch (const json::exception& e) {  // a number too large for its field
        return {std::nullopt, e.what()};
    }
}

}  // namespace records
