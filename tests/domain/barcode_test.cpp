#include "domain/barcode/barcode_wedge_buffer.h"
#include "domain/barcode/pos_shortcut.h"

#include <gtest/gtest.h>

namespace {
PosKeyEvent typed(QChar c, PosKeyEventKind kind = PosKeyEventKind::down)
{
    const int key = c.isDigit() ? Qt::Key_0 + c.digitValue() : (c.isLetter() ? Qt::Key_A + (c.toUpper().unicode() - u'A') : Qt::Key_unknown);
    return PosKeyEvent{kind, PosLogicalKey{key, false}, QString(c), QString(c.toUpper())};
}

PosKeyEvent pressed(int key, bool keypad = false, std::optional<QString> character = std::nullopt,
                    const QString &label = QString())
{
    return PosKeyEvent{PosKeyEventKind::down, PosLogicalKey{key, keypad}, std::move(character), label};
}

const PosKeyEvent kEnter = pressed(Qt::Key_Return, false, QStringLiteral("\r"));

struct Step
{
    PosKeyEvent event;
    qint64 at;
    BarcodeWedgeStep expected;
};

BarcodeWedgeStep buffered(const QString &partial, std::optional<QString> code = std::nullopt, bool dropped = false)
{
    return BarcodeWedgeStep{std::move(code), dropped, partial, true};
}

BarcodeWedgeStep code(const QString &value, bool handled = true)
{
    return BarcodeWedgeStep{value, false, std::nullopt, handled};
}

const BarcodeWedgeStep kIgnored{};

std::string describe(const BarcodeWedgeStep &step)
{
    return QStringLiteral("code=%1 dropped=%2 partial=%3 handled=%4")
        .arg(step.code.value_or(QStringLiteral("-")))
        .arg(step.dropped)
        .arg(step.partial.value_or(QStringLiteral("-")))
        .arg(step.handled)
        .toStdString();
}
} // namespace

TEST(BarcodeWedgeBufferTest, KeySequences)
{
    struct Scenario
    {
        const char *what;
        QList<Step> steps;
    };
    const QList<Scenario> scenarios{
        {"scanner: keys 20 ms apart then Enter",
         {{typed(u'1'), 0, buffered(QStringLiteral("1"))},
          {typed(u'2'), 20, buffered(QStringLiteral("12"))},
          {typed(u'3'), 40, buffered(QStringLiteral("123"))},
          {typed(u'4'), 60, buffered(QStringLiteral("1234"))},
          {kEnter, 80, code(QStringLiteral("1234"))}}},
        {"a lone key, a pause, another key",
         {{typed(u'7'), 0, buffered(QStringLiteral("7"))},
          {typed(u'8'), 100, buffered(QStringLiteral("8"), std::nullopt, true)}}},
        {"just under the gap keeps collecting",
         {{typed(u'7'), 0, buffered(QStringLiteral("7"))}, {typed(u'8'), 99, buffered(QStringLiteral("78"))}}},
        {"the short code 0 is accepted",
         {{typed(u'0'), 0, buffered(QStringLiteral("0"))}, {kEnter, 10, code(QStringLiteral("0"))}}},
        {"a short fragment ended by Enter is dropped, Enter still taken",
         {{typed(u'4'), 0, buffered(QStringLiteral("4"))},
          {typed(u'2'), 10, buffered(QStringLiteral("42"))},
          {kEnter, 20, BarcodeWedgeStep{std::nullopt, true, std::nullopt, true}}}},
        {"Enter on an empty buffer goes to the focused control", {{kEnter, 0, kIgnored}}},
        {"keypad 5 without a character",
         {{pressed(Qt::Key_5, true), 0, buffered(QStringLiteral("5"))}}},
        {"label used when nothing was produced",
         {{pressed(Qt::Key_A, false, std::nullopt, QStringLiteral("A")), 0, buffered(QStringLiteral("A"))}}},
        {"control characters and modifier keys are not buffered",
         {{pressed(Qt::Key_Escape, false, QStringLiteral("\x1b"), QStringLiteral("Esc")), 0, kIgnored},
          {pressed(Qt::Key_Shift), 5, kIgnored},
          {typed(u'9'), 10, buffered(QStringLiteral("9"))}}},
        {"key-up and key repeats are ignored",
         {{typed(u'1', PosKeyEventKind::up), 0, kIgnored}, {typed(u'1', PosKeyEventKind::repeat), 0, kIgnored}}},
        {"Tab and keypad Enter end a code",
         {{typed(u'a'), 0, buffered(QStringLiteral("a"))},
          {typed(u'b'), 5, buffered(QStringLiteral("ab"))},
          {typed(u'c'), 10, buffered(QStringLiteral("abc"))},
          {pressed(Qt::Key_Tab, false, QStringLiteral("\t")), 15, code(QStringLiteral("abc"))},
          {typed(u'5'), 20, buffered(QStringLiteral("5"))},
          {typed(u'5'), 25, buffered(QStringLiteral("55"))},
          {typed(u'5'), 30, buffered(QStringLiteral("555"))},
          {pressed(Qt::Key_Enter, true), 35, code(QStringLiteral("555"))}}},
        {"a code left standing is handed over with the next key",
         {{typed(u'5'), 0, buffered(QStringLiteral("5"))},
          {typed(u'6'), 10, buffered(QStringLiteral("56"))},
          {typed(u'7'), 20, buffered(QStringLiteral("567"))},
          {typed(u'9'), 200, buffered(QStringLiteral("9"), QStringLiteral("567"))}}},
        {"a code left standing is handed over by Enter",
         {{typed(u'5'), 0, buffered(QStringLiteral("5"))},
          {typed(u'6'), 10, buffered(QStringLiteral("56"))},
          {typed(u'7'), 20, buffered(QStringLiteral("567"))},
          {kEnter, 300, code(QStringLiteral("567"))}}},
    };
    for (const Scenario &scenario : scenarios) {
        BarcodeWedgeBuffer buffer;
        for (qsizetype i = 0; i < scenario.steps.size(); ++i) {
            const Step &step = scenario.steps.at(i);
            const BarcodeWedgeStep actual = buffer.handle(step.event, step.at);
            EXPECT_EQ(actual, step.expected)
                << scenario.what << ", step " << i << ": got " << describe(actual) << ", wanted "
                << describe(step.expected);
        }
    }
}

TEST(BarcodeWedgeBufferTest, The257thKeyResetsAndReportsDropped)
{
    BarcodeWedgeBuffer buffer;
    for (int i = 0; i < 256; ++i)
        ASSERT_TRUE(buffer.handle(typed(u'1'), i).handled) << i;
    EXPECT_EQ(buffer.buffer().size(), 256);
    EXPECT_EQ(buffer.handle(typed(u'2'), 256), (BarcodeWedgeStep{std::nullopt, true, std::nullopt, false}));
    EXPECT_TRUE(buffer.buffer().isEmpty());
    EXPECT_EQ(buffer.handle(kEnter, 257), kIgnored);
}

TEST(BarcodeWedgeBufferTest, FlushIfStale)
{
    struct Case
    {
        QString typedText;
        qint64 flushAt;
        BarcodeWedgeStep expected;
    };
    const QList<Case> cases{
        {QStringLiteral("123"), 50, kIgnored},
        {QStringLiteral("123"), 130, code(QStringLiteral("123"), false)},
        {QStringLiteral("12"), 130, BarcodeWedgeStep{std::nullopt, true, std::nullopt, false}},
        {QStringLiteral("0"), 130, code(QStringLiteral("0"), false)},
        {QString(), 130, kIgnored},
    };
    for (const Case &c : cases) {
        BarcodeWedgeBuffer buffer;
        for (QChar ch : c.typedText)
            buffer.handle(typed(ch), 0);
        EXPECT_EQ(buffer.flushIfStale(c.flushAt), c.expected) << c.typedText.toStdString() << " at " << c.flushAt;
        if (c.expected.code || c.expected.dropped) {
            EXPECT_TRUE(buffer.buffer().isEmpty());
            EXPECT_EQ(buffer.flushIfStale(c.flushAt + 500), kIgnored);
        }
    }
}

TEST(BarcodeWedgeBufferTest, ResetForgetsTheBufferAndTheLastKey)
{
    BarcodeWedgeBuffer buffer;
    buffer.handle(typed(u'1'), 0);
    buffer.handle(typed(u'2'), 10);
    buffer.reset();
    EXPECT_EQ(buffer.flushIfStale(1000), kIgnored);
    EXPECT_EQ(buffer.handle(typed(u'3'), 1000), buffered(QStringLiteral("3")));
}

TEST(PosShortcutTest, ActivatorsAddTheKeypadTwin)
{
    const PosShortcut enter = PosShortcut::key(Qt::Key_Return, QStringLiteral("Enter"));
    EXPECT_EQ(enter.activators(),
              (QList<PosShortcutActivator>{{PosLogicalKey{Qt::Key_Return, false}, false, false},
                                           {PosLogicalKey{Qt::Key_Enter, true}, false, false}}));
    const PosShortcut ctrl1 = PosShortcut::key(Qt::Key_1, QStringLiteral("Ctrl+1"), true);
    EXPECT_EQ(ctrl1.activators(),
              (QList<PosShortcutActivator>{{PosLogicalKey{Qt::Key_1, false}, true, false},
                                           {PosLogicalKey{Qt::Key_1, true}, true, false}}));
    EXPECT_EQ(PosShortcut::key(Qt::Key_F10, QStringLiteral("F10")).activators().size(), 1);
}

TEST(PosShortcutTest, WhichShortcutsClaimKeysFromAFocusedField)
{
    struct Case
    {
        PosShortcut shortcut;
        bool claimsWhenFocused;
    };
    const QList<Case> cases{
        {PosShortcut::key(Qt::Key_F10, QStringLiteral("F10")), true},
        {PosShortcut::key(Qt::Key_Return, QStringLiteral("Enter")), false},
        {PosShortcut::key(Qt::Key_Delete, QStringLiteral("Delete")), false},
        {PosShortcut::key(Qt::Key_1, QStringLiteral("Ctrl+1"), true), true},
        {PosShortcut::key(Qt::Key_Delete, QStringLiteral("Ctrl+Delete"), true), false},
        {PosShortcut::key(Qt::Key_Backspace, QStringLiteral("Ctrl+Backspace"), true), false},
        {PosShortcut::key(Qt::Key_F12, QStringLiteral("Ctrl+Shift+F12"), true, true), true},
        {PosShortcut::key(Qt::Key_Delete, QStringLiteral("Ctrl+Shift+Delete"), true, true), true},
        {PosShortcut::key(Qt::Key_F13, QStringLiteral("F13")), false},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(posShortcutClaimsKey(true, c.shortcut), c.claimsWhenFocused) << c.shortcut.label.toStdString();
        EXPECT_TRUE(posShortcutClaimsKey(false, c.shortcut)) << c.shortcut.label.toStdString();
    }
}

TEST(PosShortcutTest, MatchingKeyEventsAgainstBindings)
{
    const QList<PosShortcut> bindings{
        PosShortcut::key(Qt::Key_F10, QStringLiteral("F10")),                      // 0
        PosShortcut::key(Qt::Key_Delete, QStringLiteral("Ctrl+Delete"), true),     // 1
        PosShortcut::key(Qt::Key_1, QStringLiteral("Ctrl+1"), true),               // 2
        PosShortcut::key(Qt::Key_F12, QStringLiteral("Ctrl+Shift+F12"), true, true), // 3
        PosShortcut::key(Qt::Key_Return, QStringLiteral("Enter")),                 // 4
        PosShortcut::key(Qt::Key_Delete, QStringLiteral("Delete")),                // 5
    };
    const PosModifiers none;
    const PosModifiers ctrl{true, false, false, false};
    const PosModifiers ctrlShift{true, true, false, false};
    const PosModifiers alt{false, false, true, false};
    struct Case
    {
        const char *what;
        PosKeyEventKind kind;
        PosLogicalKey key;
        PosModifiers held;
        bool focused;
        std::optional<qsizetype> expected;
    };
    const QList<Case> cases{
        {"F10 in a field", PosKeyEventKind::down, {Qt::Key_F10, false}, none, true, 0},
        {"Alt+F10", PosKeyEventKind::down, {Qt::Key_F10, false}, alt, false, std::nullopt},
        {"F10 held down", PosKeyEventKind::repeat, {Qt::Key_F10, false}, none, false, std::nullopt},
        {"Ctrl+Delete in a field stays with it", PosKeyEventKind::down, {Qt::Key_Delete, false}, ctrl, true, std::nullopt},
        {"Ctrl+Delete elsewhere", PosKeyEventKind::down, {Qt::Key_Delete, false}, ctrl, false, 1},
        {"Ctrl+1 in a field", PosKeyEventKind::down, {Qt::Key_1, false}, ctrl, true, 2},
        {"Ctrl + keypad 1", PosKeyEventKind::down, {Qt::Key_1, true}, ctrl, false, 2},
        {"Ctrl+Shift+1 is not Ctrl+1", PosKeyEventKind::down, {Qt::Key_1, false}, ctrlShift, false, std::nullopt},
        {"Ctrl+Shift+F12 in a field", PosKeyEventKind::down, {Qt::Key_F12, false}, ctrlShift, true, 3},
        {"keypad Enter", PosKeyEventKind::down, {Qt::Key_Enter, true}, none, false, 4},
        {"Enter in a field", PosKeyEventKind::down, {Qt::Key_Return, false}, none, true, std::nullopt},
        {"Delete in a field", PosKeyEventKind::down, {Qt::Key_Delete, false}, none, true, std::nullopt},
        {"Delete elsewhere", PosKeyEventKind::down, {Qt::Key_Delete, false}, none, false, 5},
        {"Shift+Delete", PosKeyEventKind::down, {Qt::Key_Delete, false}, PosModifiers{false, true, false, false}, false,
         std::nullopt},
    };
    for (const Case &c : cases)
        EXPECT_EQ(posShortcutMatch(bindings, c.kind, c.key, c.held, c.focused), c.expected) << c.what;
}

TEST(PosShortcutTest, ConversionFromQtEvents)
{
    EXPECT_EQ(PosLogicalKey::fromQt(Qt::Key_5, Qt::KeypadModifier | Qt::ControlModifier),
              (PosLogicalKey{Qt::Key_5, true}));
    EXPECT_EQ(PosModifiers::fromQt(Qt::KeypadModifier | Qt::ControlModifier),
              (PosModifiers{true, false, false, false}));
    EXPECT_EQ(PosModifiers::fromQt(Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier),
              (PosModifiers{false, true, true, true}));
}

TEST(PosShortcutTest, TipIsolatesTheKeysLeftToRight)
{
    EXPECT_EQ(posShortcutTip(QStringLiteral("Place order"), QStringLiteral("F10")),
              QString::fromUtf8("Place order  \u00B7  \u2066F10\u2069"));
    EXPECT_EQ(posShortcutTip(QStringLiteral("مسح"), QStringLiteral("Ctrl+Delete")),
              QString::fromUtf8("مسح  \u00B7  \u2066Ctrl+Delete\u2069"));
}
