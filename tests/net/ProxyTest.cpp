#include "NetTestSupport.h"

#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

using namespace nettest;

namespace
{
// Sets the proxy variables libcurl reads for the test's lifetime: each of
// http_proxy, https_proxy and all_proxy (both spellings) to Proxy, or none
// when Proxy is empty, and no_proxy to NoProxy when given.
class TProxyEnvironment
{
public:
    explicit TProxyEnvironment(const std::string &Proxy,
                               const std::optional<std::string> &NoProxy = std::nullopt)
    {
        for (const char *Name : ProxyNames)
        {
            if (Proxy.empty())
                ::unsetenv(Name);
            else
                ::setenv(Name, Proxy.c_str(), 1);
        }
        for (const char *Name : NoProxyNames)
        {
            if (NoProxy)
                ::setenv(Name, NoProxy->c_str(), 1);
            else
                ::unsetenv(Name);
        }
    }
    ~TProxyEnvironment()
    {
        for (const char *Name : ProxyNames)
            ::unsetenv(Name);
        for (const char *Name : NoProxyNames)
            ::unsetenv(Name);
    }

private:
    static constexpr const char *ProxyNames[] = {"http_proxy",  "HTTP_PROXY", "https_proxy",
                                                 "HTTPS_PROXY", "all_proxy",  "ALL_PROXY"};
    static constexpr const char *NoProxyNames[] = {"no_proxy", "NO_PROXY"};
};

THTTPSettings ThroughProxy(const std::string &Proxy)
{
    THTTPSettings Settings;
    Settings.Proxy = Proxy;
    return Settings;
}

THTTPSettings FromEnvironment()
{
    THTTPSettings Settings;
    Settings.ProxyFromEnvironment = true;
    return Settings;
}

TEST(ProxyTest, TheDefaultSettingsConnectDirectlyWhateverTheEnvironmentSays)
{
    TScriptedServer Proxy(RouteTable({}));
    TScriptedServer Target(RouteTable({{"/direct", HTTPReply(200, "direct")}}));
    TProxyEnvironment Environment(Proxy.BaseURL());
    THTTPSend HTTP;
    EXPECT_EQ(HTTP.HTTPMethod("GET", Target.BaseURL() + "/direct"), THTTPOutcome::Complete);
    EXPECT_EQ(HTTP.Document, "direct");
    EXPECT_EQ(Proxy.ConnectionCount(), 0);
    ASSERT_EQ(Target.Requests().size(), 1u);
    EXPECT_EQ(Target.Requests()[0], RequestHead("/direct", HostOf(Target)));
}

// A proxy is asked with the whole address in the request line, and the head
// is otherwise the one a direct request carries.
TEST(ProxyTest, TheSettingsProxyOrTheEnvironmentsCarriesTheRequest)
{
    TScriptedServer Target(RouteTable({}));
    const std::string TargetURL = Target.BaseURL() + "/via?x=1";
    TScriptedServer Proxy(RouteTable({{TargetURL, HTTPReply(200, "proxied")}}));
    const std::pair<const char *, std::pair<THTTPSettings, std::string>> Cases[] = {
        {"settings", {ThroughProxy(Proxy.BaseURL()), ""}},
        {"settings over environment", {ThroughProxy(Proxy.BaseURL()), "http://127.0.0.1:9"}},
        {"environment", {FromEnvironment(), Proxy.BaseURL()}},
    };
    for (const auto &[Name, Case] : Cases)
    {
        SCOPED_TRACE(Name);
        const auto &[Settings, EnvironmentProxy] = Case;
        TProxyEnvironment Environment(EnvironmentProxy);
        const std::size_t Before = Proxy.Requests().size();
        THTTPSend HTTP(Settings);
        EXPECT_EQ(HTTP.HTTPMethod("GET", TargetURL), THTTPOutcome::Complete);
        EXPECT_EQ(HTTP.Document, "proxied");
        ASSERT_EQ(Proxy.Requests().size(), Before + 1);
        EXPECT_EQ(Proxy.Requests().back(), RequestHead(TargetURL, HostOf(Target)));
    }
    EXPECT_EQ(Target.ConnectionCount(), 0);
}

TEST(ProxyTest, NoProxyExemptsAHostFromEitherProxy)
{
    TScriptedServer Proxy(RouteTable({}));
    TScriptedServer Target(RouteTable({{"/direct", HTTPReply(200, "direct")}}));
    for (const THTTPSettings &Settings : {ThroughProxy(Proxy.BaseURL()), FromEnvironment()})
    {
        TProxyEnvironment Environment(Proxy.BaseURL(), "127.0.0.1");
        THTTPSend HTTP(Settings);
        EXPECT_EQ(HTTP.HTTPMethod("GET", Target.BaseURL() + "/direct"), THTTPOutcome::Complete);
        EXPECT_EQ(HTTP.Document, "direct");
    }
    EXPECT_EQ(Proxy.ConnectionCount(), 0);
    EXPECT_EQ(Target.Requests().size(), 2u);
}

TEST(ProxyTest, AnUnusableProxySendsNothing)
{
    TScriptedServer Target(RouteTable({}));
    TProxyEnvironment Environment("");
    for (const char *Proxy : {"http://bad host:8080", "http://127.0.0.1\r\nX: y:8080",
                              "http://[::1:8080", "http://127.0.0.1:80\r\n"})
    {
        SCOPED_TRACE(Proxy);
        THTTPSend HTTP(ThroughProxy(Proxy));
        EXPECT_EQ(HTTP.HTTPMethod("GET", Target.BaseURL() + "/"), THTTPOutcome::NoConnection);
        EXPECT_EQ(HTTP.Headers, RequestLines("/", HostOf(Target)));
    }
    EXPECT_EQ(Target.ConnectionCount(), 0);
}
} // namespace
