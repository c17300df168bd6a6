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

json MoveJson(Move m) {
    return json::array({m.x, m.y});
}

json MovesJson(const std::vector<Move>& moves) {
    json list = json::array();
    for (Move m : moves) list.push_back(MoveJson(m));
    return list;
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
    bool inRange = v.is_number_unsigned()
                       ? v.get<std::uint64_t>() <= std::uint64_t(high) && (low <= 0 || v.get<std::uint64_t>() >= std::uint64_t(low))
                       : v.get<std::int64_t>() >= low && v.get<std::int64_t>() <= high;
    if (!inRange)
        throw Damaged{std::string("\"") + key + "\" is out of range"};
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

// allowNone: the review's "best" is (-1, -1) when the engine gave none.
Move MoveFrom(const json& v, bool allowNone = false) {
    if (!v.is_array() || v.size() != 2 || !v[0].is_number_integer() || !v[1].is_number_integer())
        throw Damaged{"a move is not an [x, y] pair"};
    Move m{v[0].get<int>(), v[1].get<int>()};
    bool onBoard = m.x >= 0 && m.y >= 0 && m.x < BOARD_SIZE && m.y < BOARD_SIZE;
    if (!onBoard && !(allowNone && m == Move{})) throw Damaged{"a move lies off the board"};
    return m;
}

std::vector<Move> MovesFrom(const json& v) {
    if (!v.is_array()) throw Damaged{"a move list is not a list"};
    std::vector<Move> moves;
    for (const json& m : v) moves.push_back(MoveFrom(m));
    return moves;
}

MoveReview ReviewFrom(const json& v) {
    if (!v.is_object()) throw Damaged{"a review entry is not an object"};
    MoveReview r;
    const json& chance = Field(v, "firstMoverWinChance");
    if (!chance.is_number() || !(chance.get<double>() >= 0 && chance.get<double>() <= 1))
        throw Damaged{"a win chance is not between 0 and 1"};
    r.firstMoverWinChance = chance.get<float>();
    r.mark = EnumField<MoveMark>(v, "mark", MARK_NAMES);
    r.best = MoveFrom(Field(v, "best"), true);
    r.line = MovesFrom(Field(v, "line"));
    r.missedWinIn = static_cast<int>(IntField(v, "missedWinIn", 0, BOARD_SIZE * BOARD_SIZE));
    return r;
}

}  // namespace

std::string RecordToJson(const MatchRecord& record) {
    json review = json::array();
    for (const MoveReview& r : record.review) {
        // JSON has no NaN: a chance the engine could not give is written as even.
        float chance = std::isfinite(r.firstMoverWinChance) ? std::clamp(r.firstMoverWinChance, 0.0f, 1.0f) : 0.5f;
        review.push_back({{"firstMoverWinChance", chance},
                          {"mark", NameOf(r.mark, MARK_NAMES)},
                          {"best", MoveJson(r.best)},
                          {"line", MovesJson(r.line)},
                          {"missedWinIn", r.missedWinIn}});
    }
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
                {"moves", MovesJson(record.moves)},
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
        if (auto it = doc.find("review"); it != doc.end()) {
            if (!it->is_array()) throw Damaged{"\"review\" is not a list"};
            for (const json& entry : *it) r.review.push_back(ReviewFrom(entry));
        }
        if (!r.review.empty() && r.review.size() != r.moves.size())
            throw Damaged{"the review does not cover every move"};
        return {std::move(r), ""};
    } catch (const Damaged& damaged) {
        return {std::nullopt, damaged.why};
    } catch (const json::exception& e) {  // a number too large for its field
        return {std::nullopt, e.what()};
    }
}

}  // namespace records
