#include "net/Address.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace
{
struct TParseCase
{
    const char *Name;
    std::string Text;
    bool Valid;
    std::string Scheme;
    std::string Host;
    int Port;
    std::string Target;
    std::string HostLine;
};

// Failures name the case rather than print its bytes.
void PrintTo(const TParseCase &Case, std::ostream *Stream)
{
    *Stream << Case.Name;
}

const TParseCase ParseCases[] = {
    {"NoScheme", "diary.example.org/member/?x=1", true, "http", "diary.example.org", 80,
     "/member/?x=1", "diary.example.org"},
    {"NoSchemeNoPath", "diary.example.org", true, "http", "diary.example.org", 80, "/",
     "diary.example.org"},
    {"NoSchemeWithPort", "localhost:8080/a", true, "http", "localhost", 8080, "/a",
     "localhost:8080"},
    {"Http", "http://Host.Example:81/p?q", true, "http", "Host.Example", 81, "/p?q",
     "Host.Example:81"},
    {"HttpDefaultPortGiven", "http://h.example:80/", true, "http", "h.example", 80, "/",
     "h.example"},
    {"UpperCaseScheme", "HTTP://h.example/", true, "http", "h.example", 80, "/", "h.example"},
    {"Https", "https://secure.example/x", true, "https", "secure.example", 443, "/x",
     "secure.example"},
    {"HttpsOtherPort", "https://secure.example:8443/x", true, "https", "secure.example", 8443, "/x",
     "secure.example:8443"},
    {"HttpsOnPort80", "https://secure.example:80/", true, "https", "secure.example", 80, "/",
     "secure.example:80"},
    {"QueryWithoutPath", "http://h.example?a=b", true, "http", "h.example", 80, "/?a=b",
     "h.example"},
    {"FragmentDropped", "http://h.example/p#frag", true, "http", "h.example", 80, "/p",
     "h.example"},
    {"SurroundingBlanks", " \t\r\nhttp://h.example/p \r\n\t", true, "http", "h.example", 80, "/p",
     "h.example"},
    {"IPv4", "http://127.0.0.1:8080/", true, "http", "127.0.0.1", 8080, "/", "127.0.0.1:8080"},
    {"IPv6", "http://[::1]:8080/x", true, "http", "[::1]", 8080, "/x", "[::1]:8080"},
    {"IPv6DefaultPort", "http://[2001:db8::1]/", true, "http", "[2001:db8::1]", 80, "/",
     "[2001:db8::1]"},
    {"TrailingDot", "http://h.example./", true, "http", "h.example.", 80, "/", "h.example."},
    {"Underscore", "http://my_host.example/", true, "http", "my_host.example", 80, "/",
     "my_host.example"},
    {"UserInfoNotSent", "http://user:pw@h.example/", true, "http", "h.example", 80, "/",
     "h.example"},
    {"EmptyPort", "http://h.example:/", true, "http", "h.example", 80, "/", "h.example"},
    {"TargetEncoded", "http://h.example/a b\xE0", true, "http", "h.example", 80, "/a%20b%E0",
     "h.example"},

    {"Empty", "", false, "", "", 0, "", ""},
    {"OnlyBlanks", " \t\r\n", false, "", "", 0, "", ""},
    {"PathOnly", "/path", false, "", "", 0, "", ""},
    {"NoHost", "http:///x", false, "", "", 0, "", ""},
    {"Ftp", "ftp://files.example/x", false, "", "", 0, "", ""},
    {"File", "file:///etc/passwd", false, "", "", 0, "", ""},
    {"MailtoAsHostAndPort", "mailto:someone@example.org", false, "", "", 0, "", ""},
    {"UserInfoWithoutScheme", "user@h.example/", false, "", "", 0, "", ""},
    {"SpaceInHost", "http://bad host/", false, "", "", 0, "", ""},
    {"LineBreakInHost", "http://h.example\r\nX: y/", false, "", "", 0, "", ""},
    {"LeadingHyphenLabel", "http://-bad.example/", false, "", "", 0, "", ""},
    {"TrailingHyphenLabel", "http://bad-.example/", false, "", "", 0, "", ""},
    {"EmptyLabel", "http://a..example/", false, "", "", 0, "", ""},
    {"CyrillicHost", "http://\xE4\xED\xE5\xE2\xED\xE8\xEA.example/", false, "", "", 0, "", ""},
    {"PortNotNumber", "http://h.example:8o/", false, "", "", 0, "", ""},
    {"PortZero", "http://h.example:0/", false, "", "", 0, "", ""},
    {"PortTooLarge", "http://h.example:65536/", false, "", "", 0, "", ""},
    {"IPv6Unclosed", "http://[::1/", false, "", "", 0, "", ""},
    {"IPv6Invalid", "http://[::g]/", false, "", "", 0, "", ""},
    {"IPv6Unbracketed", "http://::1/", false, "", "", 0, "", ""},
    {"NumericHost", "http://2130706433/", false, "", "", 0, "", ""},
    {"ShortIPv4", "http://127.1/", false, "", "", 0, "", ""},
    {"IPv4OutOfRange", "http://256.1.1.1/", false, "", "", 0, "", ""},
    {"HexIPv4", "http://0x7f000001/", false, "", "", 0, "", ""},
    {"HexLastNumberOfIPv4", "http://127.0.0.0x1/", false, "", "", 0, "", ""},
    {"HexNumbersOfIPv4", "http://0X7F.0.0.1/", false, "", "", 0, "", ""},
    {"BareHexPrefix", "http://a.0x/", false, "", "", 0, "", ""},
    {"OctalIPv4", "http://0177.0.0.1/", false, "", "", 0, "", ""},
    {"OctalNumberOfIPv4", "http://127.0.0.01/", false, "", "", 0, "", ""},
    {"HexLookingLabelIsAName", "http://0xcafe.example/", true, "http", "0xcafe.example", 80, "/",
     "0xcafe.example"},
    {"NotQuiteHex", "http://files.0xg1/", true, "http", "files.0xg1", 80, "/", "files.0xg1"},
};

class TParseAddressTest : public ::testing::TestWithParam<TParseCase>
{
};

TEST_P(TParseAddressTest, ReadsOrRefuses)
{
    const TParseCase &Case = GetParam();
    std::optional<TAddress> Address = ParseAddress(Case.Text);
    ASSERT_EQ(Address.has_value(), Case.Valid);
    if (!Address)
        return;
    EXPECT_EQ(Address->Scheme, Case.Scheme);
    EXPECT_EQ(Address->Host, Case.Host);
    EXPECT_EQ(Address->Port, Case.Port);
    EXPECT_EQ(Address->Target, Case.Target);
    EXPECT_EQ(Address->HostLine(), Case.HostLine);
    // What goes to libcurl reads back as the same address.
    std::optional<TAddress> Again = ParseAddress(Address->ToURL());
    ASSERT_TRUE(Again.has_value()) << Address->ToURL();
    EXPECT_EQ(Again->HostLine(), Case.HostLine);
    EXPECT_EQ(Again->Target, Case.Target);
    EXPECT_EQ(Again->Port, Case.Port);
}

INSTANTIATE_TEST_SUITE_P(Addresses, TParseAddressTest, ::testing::ValuesIn(ParseCases),
                         [](const auto &Info) { return std::string(Info.param.Name); });

TEST(AddressTest, ToURLCarriesThePortOnlyWhenNotTheDefault)
{
    EXPECT_EQ(ParseAddress("h.example/a?b")->ToURL(), "http://h.example/a?b");
    EXPECT_EQ(ParseAddress("https://h.example:443/")->ToURL(), "https://h.example/");
    EXPECT_EQ(ParseAddress("https://h.example:80/")->ToURL(), "https://h.example:80/");
}

struct TEncodeCase
{
    std::string Text;
    std::string Expected;
};

TEST(EncodeTargetTest, EncodesWhatARequestTargetMayNotHold)
{
    const TEncodeCase Cases[] = {
        {"/a b", "/a%20b"},
        {"/\xE0\xFF", "/%E0%FF"},
        {"/\"q\"", "/%22q%22"},
        {"/a\\b", "/a%5Cb"},
        {"/a\r\nHost: x", "/a%0D%0AHost:%20x"},
        {"/t\tx", "/t%09x"},
        {std::string("/n\0l", 4), "/n%00l"},
        {"/\x7F", "/%7F"},
        {"/<>^`{|}", "/%3C%3E%5E%60%7B%7C%7D"},
        {"/%20ok%E0", "/%20ok%E0"},
        {"/p?a=1&b=2;c=[x]:@!$'()*+,~", "/p?a=1&b=2;c=[x]:@!$'()*+,~"},
        {"", ""},
    };
    for (const auto &Case : Cases)
        EXPECT_EQ(EncodeTarget(Case.Text), Case.Expected) << Case.Text;
}

TEST(EncodeComponentTest, KeepsOnlyUnreservedBytes)
{
    const TEncodeCase Cases[] = {
        {"AZaz09-._~", "AZaz09-._~"},  {"a b", "a%20b"},
        {"1&x=2", "1%26x%3D2"},        {"/?#%", "%2F%3F%23%25"},
        {"\xE0\x0D\x0A", "%E0%0D%0A"}, {"", ""},
    };
    for (const auto &Case : Cases)
        EXPECT_EQ(EncodeComponent(Case.Text), Case.Expected) << Case.Text;
}

TEST(IsValidHostNameTest, FollowsTheLabelRules)
{
    const std::string Label63(63, 'a');
    const std::string Long = Label63 + "." + Label63 + "." + Label63 + "." + std::string(61, 'b');
    const struct
    {
        std::string Host;
        bool Valid;
    } Cases[] = {
        {"example", true},
        {"a.b-c.d_e.example", true},
        {"xn--d1acufc.xn--p1ai", true},
        {"example.org.", true},
        {"123.example", true},
        {Label63 + ".example", true},
        {Long, true},
        {Long + ".", true},
        {std::string(64, 'a') + ".example", false},
        {Long + "b", false},
        {"", false},
        {".", false},
        {".example", false},
        {"a..b", false},
        {"-a.example", false},
        {"a-.example", false},
        {"a b", false},
        {"a/b", false},
        {"a:80", false},
        {"[::1]", false},
        {"127.0.0.1", false},
        {"2130706433", false},
        {"0x7f000001", false},
        {"a.0xFF", false},
        {"a.0xFG", true},
    };
    for (const auto &Case : Cases)
        EXPECT_EQ(IsValidHostName(Case.Host), Case.Valid) << Case.Host;
}

TEST(ResolveAddressTest, ResolvesAgainstTheBase)
{
    const std::string Base = "http://h.example:8080/dir/page.php?x=1";
    const struct
    {
        std::string Reference;
        std::optional<std::string> Expected;
    } Cases[] = {
        {"http://other.example/list", "http://other.example/list"},
        {"https://other.example/list", "https://other.example/list"},
        {"HTTP://other.example/", "http://other.example/"},
        {"list.php?a=2", "http://h.example:8080/dir/list.php?a=2"},
        {"../up", "http://h.example:8080/up"},
        {"/abs", "http://h.example:8080/abs"},
        {"//cdn.example/x", "http://cdn.example/x"},
        {"?q", "http://h.example:8080/dir/page.php?q"},
        {"", "http://h.example:8080/dir/page.php?x=1"},
        {"#top", "http://h.example:8080/dir/page.php?x=1#top"},
        {" /padded \r\n", "http://h.example:8080/padded"},
        {"/a b\xE0", "http://h.example:8080/a%20b%E0"},
        {"ftp://files.example/x", std::nullopt},
        {"javascript:alert(1)", std::nullopt},
        {"mailto:a@example.org", std::nullopt},
        {"http:///nohost", std::nullopt},
        {"//bad host/x", std::nullopt},
        {"///x", std::nullopt},
        {"http:relative", std::nullopt},
    };
    for (const auto &Case : Cases)
        EXPECT_EQ(ResolveAddress(Base, Case.Reference), Case.Expected) << Case.Reference;
}

TEST(ResolveAddressTest, NeedsAUsableBase)
{
    EXPECT_EQ(ResolveAddress("h.example/a/b", "c"), "http://h.example/a/c");
    EXPECT_EQ(ResolveAddress("ftp://h.example/", "/x"), std::nullopt);
    EXPECT_EQ(ResolveAddress("", "/x"), std::nullopt);
}
} // namespace
