// The support page's addresses, what it agrees to open, and the page itself in an offscreen window.
#include "../../core/ui/ui_test_support.h"

#include "support/api_test_env.h"

#include "core/app_shell/app_locale_scope.h"
#include "core/config/app_settings.h"
#include "core/localization/locale_cubit.h"
#include "core/localization/s.h"
#include "core/utils/url_launcher_helper.h"
#include "core/widgets/app_icon.h"
#include "core/widgets/status_popup.h"
#include "presentation/support/commands_panel.h"
#include "presentation/support/support_link_button.h"
#include "presentation/support/support_links.h"
#include "presentation/support/support_panel.h"

#include <QLabel>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The phone and WhatsApp numbers carry spaces, brackets and a plus on purpose: the page must show
// them as typed, while the addresses built from them must be stripped, so a test can tell which of
// the two it is looking at.
AppSettings exampleContacts()
{
    AppSettings settings;
    settings.supportPhone = QStringLiteral("+1 555 0100");
    settings.supportWhatsappNumber = QStringLiteral("+1 (555) 0199");
    settings.supportEmail = QStringLiteral("support@example.com");
    settings.supportInstagramHandle = QStringLiteral("@example");
    settings.supportFacebookName = QStringLiteral("Example Page");
    settings.supportInstagramUrl = QStringLiteral("https://example.com/photos");
    settings.supportFacebookUrl = QStringLiteral("https://example.com/page");
    return settings;
}

// Replaces the system's URL opener for the test's duration: nothing is ever really opened.
struct RecordingOpener
{
    RecordingOpener()
    {
        // The lambda captures this, so the recorder must stay at its address and outlive every
        // click made while it is installed.
        UrlLauncherHelper::setOpener([this](const QUrl &url) {
            opened.append(url.toString());
            return answer;
        });
    }
    // An empty opener replaces the lambda, whose captured pointer would dangle once the recorder
    // is gone.
    ~RecordingOpener() { UrlLauncherHelper::setOpener({}); }

    // Addresses in the order they were asked for, repeats included; tests clear it between steps
    // to count from zero.
    QStringList opened;
    // What the opener reports back: true for an address that was opened, false for a system that
    // could not handle it.
    bool answer = true;
};

} // namespace

// The whole struct is compared at once. The telephone address keeps its plus and loses the spaces,
// while the wa.me address keeps digits alone, so "+1 (555) 0199" becomes 15550199. The two page
// addresses pass through unchanged.
TEST(SupportLinksTest, AddressesComeFromTheContactSettings)
{
    EXPECT_EQ(SupportLinks::fromSettings(exampleContacts()),
              (SupportLinks{QStringLiteral("tel:+15550100"), QStringLiteral("https://wa.me/15550199"),
                            QStringLiteral("mailto:support@example.com"), QStringLiteral("https://example.com/photos"),
                            QStringLiteral("https://example.com/page")}));
}

TEST(SupportLinksTest, OnlyTelephoneMailAndHttpsAddressesAreOpened)
{
    RecordingOpener opener;
    for (const auto &[address, allowed] : std::initializer_list<std::pair<const char *, bool>>{
             {"tel:+15550100", true},
             {"mailto:support@example.com", true},
             {"https://example.com/page", true},
             {"HTTPS://example.com", true},
             {"http://example.com", false},
             {"file:///etc/passwd", false},
             {"javascript:alert(1)", false},
             {"ftp://example.com", false},
             {"sms:+15550100", false},
             {"https://", false},
             {"tel:", false},
             {"mailto:", false},
             {"/usr/bin/xterm", false},
             {"", false}}) {
        const QString text = QString::fromUtf8(address);
        // Cleared for each address, so that the count below is 0 or 1 for this row and not a
        // running total.
        opener.opened.clear();
        EXPECT_EQ(SupportLinks::isAllowed(text), allowed) << address;
        // The recorder answers true throughout, so the result of open depends here on the address
        // check alone.
        EXPECT_EQ(SupportLinks::open(text), allowed) << address;
        // A refused address never reaches the system.
        EXPECT_EQ(opener.opened.size(), allowed ? 1 : 0) << address;
    }
}

// Two different failures must end in the same message: the system declines an allowed address, or
// the page itself refuses the address. The recorder tells them apart, because only the first one
// reaches it.
TEST(SupportPanelTest, TappingOpensTheAddressOrSaysItCannot)
{
    RecordingOpener opener;
    const AppSettings settings = exampleContacts();
    // The panel is given addresses only, and "+1 555 0100" cannot be recovered from tel:+15550100.
    // The visible values come through S, so they are set before the panel is built.
    S::setContactValues(settings);
    const SupportLinks links = SupportLinks::fromSettings(settings);
    auto *panel = new SupportPanel(links);
    auto window = uitest::shownWindow(panel, {1000, 760});

    // The order matches the expected list after the loop, so a row wired to another row's address
    // fails the comparison.
    const QStringList targets{QStringLiteral("supportPhoneRow"), QStringLiteral("supportWhatsappRow"),
                              QStringLiteral("supportEmailRow"), QStringLiteral("supportInstagramCard"),
                              QStringLiteral("supportFacebookCard")};
    for (const QString &name : targets) {
        auto *target = panel->findChild<SupportLinkButton *>(name);
        // The pointer is clicked next, so a missing row has to end the test here.
        ASSERT_NE(target, nullptr) << name.toStdString();
        QTest::mouseClick(target, Qt::LeftButton);
    }
    EXPECT_EQ(opener.opened, (QStringList{links.phone, links.whatsapp, links.email, links.instagram, links.facebook}));
    EXPECT_EQ(StatusPopup::current(), nullptr);
    EXPECT_EQ(uitest::labelText(panel, QStringLiteral("supportPhoneRowValue")), QStringLiteral("+1 555 0100"));
    EXPECT_EQ(uitest::labelText(panel, QStringLiteral("supportFacebookCardDetail")), QStringLiteral("Example Page"));

    // No handler for telephone links on this machine.
    opener.answer = false;
    // The telephone address is still an allowed one, so the popup can only come from the opener's
    // false answer.
    QTest::mouseClick(panel->findChild<SupportLinkButton *>(QStringLiteral("supportPhoneRow")), Qt::LeftButton);
    ASSERT_NE(StatusPopup::current(), nullptr);
    EXPECT_EQ(StatusPopup::current()->message(), S::supportLinkFailure());
    // The first panel is not used after this; the pointer gets a new panel before the next click.
    window.reset();

    // A page address that is not https is refused without asking the system.
    SupportLinks plain = links;
    // Just this one address differs from the working set, so the refusal is tied to its scheme.
    plain.facebook = QStringLiteral("http://example.com/page");
    panel = new SupportPanel(plain);
    window = uitest::shownWindow(panel, {1000, 760});
    // Six addresses are recorded by now, the five targets and the second click on the phone row.
    opener.opened.clear();
    // With the opener willing again, the popup below cannot be explained by a failed opening, only
    // by the refusal.
    opener.answer = true;
    QTest::mouseClick(panel->findChild<SupportLinkButton *>(QStringLiteral("supportFacebookCard")), Qt::LeftButton);
    EXPECT_TRUE(opener.opened.isEmpty());
    ASSERT_NE(StatusPopup::current(), nullptr);
    EXPECT_EQ(StatusPopup::current()->message(), S::supportLinkFailure());
}

// The language is switched while the panels are on screen, so the test covers updating existing
// widgets and not building new ones.
TEST(SupportPanelTest, ArabicMirrorsTheChevronsAndKeepsTheContactValues)
{
    const AppSettings settings = exampleContacts();
    S::setContactValues(settings);
    // Both panels share one parent, so a single window shows them together during the language
    // change.
    auto *content = new QWidget;
    auto *support = new SupportPanel(SupportLinks::fromSettings(settings), {}, content);
    auto *commands = new CommandsPanel(content);
    auto window = uitest::shownWindow(content, {1000, 760});
    // These texts are taken before the switch and compared again at the end, so the test relies on
    // English being current when it starts.
    const QString englishCall = S::supportCall();
    const QString englishCmd = commands->title();
    EXPECT_EQ(englishCmd, S::orderNavCmd());

    LocaleCubit locale;
    AppLocaleScope scope(locale);
    scope.apply(QLocale(QLocale::Arabic));
    // Without this difference the label checks below would also pass on a panel that never updated
    // its texts.
    EXPECT_NE(S::supportCall(), englishCall);
    EXPECT_EQ(uitest::labelText(support, QStringLiteral("supportPhoneRowLabel")), S::supportCall());
    EXPECT_EQ(uitest::labelText(support, QStringLiteral("supportTitle")), S::supportTitle());
    // Contact values are data, not translations, so they must read the same in Arabic.
    EXPECT_EQ(uitest::labelText(support, QStringLiteral("supportPhoneRowValue")), QStringLiteral("+1 555 0100"));
    EXPECT_EQ(uitest::labelText(support, QStringLiteral("supportEmailRowValue")), QStringLiteral("support@example.com"));
    EXPECT_EQ(commands->title(), S::orderNavCmd());
    EXPECT_NE(commands->title(), englishCmd);
    // The icons collected here are checked again after the switch back, so the panel has to change
    // the icons it has and not replace them with new ones.
    const QList<AppIcon *> chevrons = support->findChildren<AppIcon *>(QStringLiteral("supportChevron"));
    ASSERT_EQ(chevrons.size(), 3);
    for (const AppIcon *chevron : chevrons)
        EXPECT_EQ(chevron->name(), QStringLiteral("chevron_left"));

    // Going back shows that the mirroring is undone too, not merely applied once.
    scope.apply(QLocale(QLocale::English));
    EXPECT_EQ(uitest::labelText(support, QStringLiteral("supportPhoneRowLabel")), englishCall);
    for (const AppIcon *chevron : chevrons)
        EXPECT_EQ(chevron->name(), QStringLiteral("chevron_right"));
}
