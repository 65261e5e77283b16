#pragma once

#include "data/core/dto/json_readers.h"

#include <QByteArray>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace test {

// Seeded, deterministic damage to a recorded backend answer: first on its JSON tree (type swaps,
// extreme numbers and texts, deep nesting, dropped and repeated keys), then on its bytes
// (truncation, flipped bytes, invalid UTF-8, cut-out ranges). The same seed gives the same bytes.
class AnswerMutator
{
public:
    explicit AnswerMutator(std::uint32_t seed) : m_random(seed) {}

    // `answer` must be valid JSON (a recorded answer).
    QByteArray mutate(const QByteArray &answer);
    // The same, from the answer already decoded (large answers are decoded once, not per mutation).
    QByteArray mutate(Json tree);

    // Nesting of the deep values the mutator builds, besides an occasional 100,000 levels.
    static constexpr int maxNesting = 4000;

private:
    struct Slot
    {
        Json *value;
        Json *parent;    // nullptr for the root
        const std::string *key; // member name when the parent is an object
    };

    void mutateTree(Json &root);
    void mutateBytes(std::string &text);

    std::vector<Slot> pickable(Json &root);
    Json otherType(const Json &value);
    Json extremeNumber();
    Json oddText();
    // A placeholder value whose serialized form is replaced by `raw` afterwards.
    Json rawText(std::string raw);
    std::string deepValue();
    void substituteRaw(std::string &text) const;

    std::size_t below(std::size_t bound) { return std::uniform_int_distribution<std::size_t>(0, bound - 1)(m_random); }
    bool chance(int percent) { return static_cast<int>(below(100)) < percent; }

    std::mt19937 m_random;
    std::vector<std::string> m_raw;
};

} // namespace test
