#include "answer_mutator.h"

#include <cstdint>
#include <limits>

namespace test {

namespace {

// Walking stops here: values nested deeper than this are never picked (a built 5,000-level value
// must not make the walk itself deep).
constexpr int walkDepth = 32;

const char *const invalidUtf8[] = {
    "\xC0\x80",         // overlong NUL
    "\xFF",             // never valid
    "\x80",             // lone continuation byte
    "\xED\xA0\x80",     // UTF-16 surrogate
    "\xE2\x82",         // sequence cut short
    "\xF4\x90\x80\x80", // above U+10FFFF
    "\xC3",             // lead byte at the end of a string
};

// Numbers that JSON text can carry but a double or an int64 cannot, and forms readers trip over.
const char *const rawNumbers[] = {
    "1e400", "-1e400", "123456789012345678901234567890", "-123456789012345678901234567890.5", "-0", "1E2", "0e-999",
};

} // namespace

QByteArray AnswerMutator::mutate(const QByteArray &answer)
{
    return mutate(Json::parse(answer.constBegin(), answer.constEnd()));
}

QByteArray AnswerMutator::mutate(Json tree)
{
    m_raw.clear();
    const std::size_t treeChanges = below(4); // 0: bytes only
    for (std::size_t i = 0; i < treeChanges; ++i)
        mutateTree(tree);
    std::string text = tree.dump();
    substituteRaw(text);
    if (treeChanges == 0 || chance(30)) {
        const std::size_t byteChanges = 1 + below(2);
        for (std::size_t i = 0; i < byteChanges && !text.empty(); ++i)
            mutateBytes(text);
    }
    return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

std::vector<AnswerMutator::Slot> AnswerMutator::pickable(Json &root)
{
    std::vector<Slot> found;
    struct Walk
    {
        std::vector<Slot> &found;
        void operator()(Json &value, Json *parent, const std::string *key, int depth) const
        {
            found.push_back({&value, parent, key});
            if (depth >= walkDepth)
                return;
            if (value.is_object()) {
                for (auto &member : value.items())
                    (*this)(member.value(), &value, &member.key(), depth + 1);
            } else if (value.is_array()) {
                for (Json &element : value)
                    (*this)(element, &value, nullptr, depth + 1);
            }
        }
    };
    found.reserve(1024);
    Walk{found}(root, nullptr, nullptr, 0);
    return found;
}

void AnswerMutator::mutateTree(Json &root)
{
    const std::vector<Slot> all = pickable(root);
    const Slot &slot = all[below(all.size())];
    switch (below(10)) {
    case 0:
    case 1:
    case 2:
        *slot.value = otherType(*slot.value);
        break;
    case 3:
        *slot.value = extremeNumber();
        break;
    case 4:
        *slot.value = oddText();
        break;
    case 5:
        *slot.value = rawText(deepValue());
        break;
    case 6:
    case 7: // drop the member
        if (slot.parent && slot.parent->is_object())
            slot.parent->erase(std::string(*slot.key)); // a copy: the key itself goes with the member
        else
            *slot.value = otherType(*slot.value);
        break;
    default: // repeat the member with another value (the tree cannot hold a repeated key, the text can)
        if (slot.parent && slot.parent->is_object()) {
            const Json other = chance(50) ? otherType(*slot.value) : Json(*slot.value);
            const std::string key = Json(*slot.key).dump();
            *slot.value = chance(50) ? rawText(slot.value->dump() + "," + key + ":" + other.dump())
                                     : rawText(other.dump() + "," + key + ":" + slot.value->dump());
        } else {
            *slot.value = otherType(*slot.value);
        }
        break;
    }
}

Json AnswerMutator::otherType(const Json &value)
{
    for (;;) {
        switch (below(6)) {
        case 0:
            if (!value.is_number())
                return chance(50) ? extremeNumber() : Json(static_cast<int>(below(200)) - 100);
            break;
        case 1:
            if (!value.is_string())
                return chance(50) ? Json(value.dump()) : oddText();
            break;
        case 2:
            if (!value.is_null())
                return Json();
            break;
        case 3:
            if (!value.is_boolean())
                return Json(chance(50));
            break;
        case 4:
            if (!value.is_array()) {
                switch (below(3)) {
                case 0:
                    return Json::array();
                case 1:
                    return Json::array({value});
                default:
                    return Json::array({1, "2", nullptr, Json::object(), 7.5});
                }
            }
            break;
        default:
            if (!value.is_object()) {
                switch (below(3)) {
                case 0:
                    return Json::object();
                case 1:
                    return Json{{"en", value}, {"ar", value}};
                default:
                    return Json{{"id", value}};
                }
            }
            break;
        }
    }
}

Json AnswerMutator::extremeNumber()
{
    switch (below(17)) {
    case 0:
        return 0;
    case 1:
        return -1;
    case 2:
        return std::numeric_limits<std::int32_t>::max();
    case 3:
        return static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::max()) + 1;
    case 4:
        return static_cast<std::int64_t>(std::numeric_limits<std::int32_t>::min()) - 1;
    case 5:
        return std::numeric_limits<std::int64_t>::max();
    case 6:
        return std::numeric_limits<std::int64_t>::min();
    case 7:
        return std::numeric_limits<std::uint64_t>::max();
    case 8:
        return 1e308;
    case 9:
        return -1e308;
    case 10:
        return std::numeric_limits<double>::denorm_min();
    case 11:
        return -0.0;
    case 12:
        return 0.5;
    case 13:
        return -7.9;
    case 14:
        return 1e19;
    case 15:
        return 12.0;
    default:
        return rawText(rawNumbers[below(std::size(rawNumbers))]);
    }
}

Json AnswerMutator::oddText()
{
    switch (below(12)) {
    case 0:
        return "";
    case 1:
        return "   ";
    case 2:
        return " 42 ";
    case 3:
        return "99999999999999999999";
    case 4:
        return rawNumbers[below(std::size(rawNumbers))];
    case 5:
        return chance(50) ? "NaN" : "-Infinity";
    case 6:
        return chance(50) ? "TRUE" : "1";
    case 7:
        return "\xD9\x82\xD9\x87\xD9\x88\xD8\xA9"; // Arabic
    case 8:
        return std::string("a\0b", 3);
    case 9:
        return std::string(70'000, 'x');
    case 10: // large enough that the client parses the answer off its event-loop thread
        return chance(10) ? std::string(300'000, 'y') : std::string(1'000, 'z');
    default:
        return "-0";
    }
}

Json AnswerMutator::rawText(std::string raw)
{
    m_raw.push_back(std::move(raw));
    return "\x01@" + std::to_string(m_raw.size() - 1) + "@\x01";
}

std::string AnswerMutator::deepValue()
{
    // Mostly within what the client decodes or a few thousand levels deep; now and then deep enough
    // to overflow a stack anywhere the JSON library recurses.
    const std::size_t depth = chance(10) ? 100'000 : chance(50) ? 20 + below(480) : 1000 + below(maxNesting - 999);
    const bool objects = chance(50);
    std::string text;
    text.reserve(depth * 6 + 8);
    for (std::size_t i = 0; i < depth; ++i)
        text += objects ? "{\"a\":" : "[";
    text += chance(50) ? "1" : "null";
    for (std::size_t i = 0; i < depth; ++i)
        text += objects ? '}' : ']';
    return text;
}

void AnswerMutator::substituteRaw(std::string &text) const
{
    // Later placeholders can sit inside earlier raw texts (a repeated member of a replaced value),
    // so the newest go first.
    for (std::size_t i = m_raw.size(); i-- > 0;) {
        const std::string placeholder = "\"\\u0001@" + std::to_string(i) + "@\\u0001\"";
        const std::size_t at = text.find(placeholder);
        if (at != std::string::npos)
            text.replace(at, placeholder.size(), m_raw[i]);
    }
}

void AnswerMutator::mutateBytes(std::string &text)
{
    switch (below(4)) {
    case 0: // cut short
        text.resize(below(text.size()));
        break;
    case 1: { // flip a few bytes
        const std::size_t flips = 1 + below(4);
        for (std::size_t i = 0; i < flips; ++i)
            text[below(text.size())] ^= static_cast<char>(1 + below(255));
        break;
    }
    case 2: { // invalid UTF-8, mostly at the start of a string
        std::size_t at = below(text.size() + 1);
        if (chance(80)) {
            const std::size_t quote = text.find('"', at);
            if (quote != std::string::npos)
                at = quote + 1;
        }
        text.insert(at, invalidUtf8[below(std::size(invalidUtf8))]);
        break;
    }
    default: { // cut a range out
        const std::size_t at = below(text.size());
        text.erase(at, 1 + below(16));
        break;
    }
    }
}

} // namespace test
