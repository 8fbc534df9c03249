#include "NetTestSupport.h"

#include <cstdlib>

using namespace nettest;

namespace
{
// Points every proxy variable libcurl reads at Proxy for the test's lifetime.
class TProxyEnvironment
{
public:
    explicit TProxyEnvironment(const std::string &Proxy)
    {
        for (const char *Name : Names)
            ::setenv(Name, Proxy.c_str(), 1);
        ::unsetenv("no_proxy");
        ::unsetenv("NO_PROXY");
    }
    ~TProxyEnvironment()
    {
        for (const char *Name : Names)
            ::unsetenv(Name);
    }

private:
    static constexpr const char *Names[] = {"http_proxy",  "HTTP_PROXY", "https_proxy",
                                            "HTTPS_PROXY", "all_proxy",  "ALL_PROXY"};
};

TEST(ProxyTest, TheEnvironmentsProxyIsNotUsed)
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

TEST(ProxyTest, ASetProxyHostCarriesTheRequest)
{
    TScriptedServer Target(RouteTable({}));
    const std::string TargetURL = Target.BaseURL() + "/via?x=1";
    // A proxy is asked with the whole address in the request line.
    TScriptedServer Proxy(RouteTable({{TargetURL, HTTPReply(200, "proxied")}}));
    THTTPSend HTTP;
    HTTP.ProxyHost = "127.0.0.1";
    HTTP.ProxyPort = std::to_string(Proxy.Port());
    EXPECT_EQ(HTTP.HTTPMethod("GET", TargetURL), THTTPOutcome::Complete);
    EXPECT_EQ(HTTP.Document, "proxied");
    EXPECT_EQ(Target.ConnectionCount(), 0);
    ASSERT_EQ(Proxy.Requests().size(), 1u);
    EXPECT_EQ(Proxy.Requests()[0], RequestHead(TargetURL, HostOf(Target)));
}

TEST(ProxyTest, AnUnusableProxyHostSendsNothing)
{
    TScriptedServer Target(RouteTable({}));
    for (const char *Host : {"bad host", "127.0.0.1\r\nX: y", "[::1"})
    {
        THTTPSend HTTP;
        HTTP.ProxyHost = Host;
        HTTP.ProxyPort = "8080";
        EXPECT_EQ(HTTP.HTTPMethod("GET", Target.BaseURL() + "/"), THTTPOutcome::NoConnection);
        EXPECT_EQ(HTTP.Headers, RequestLines("/", HostOf(Target)));
    }
    THTTPSend HTTP;
    HTTP.ProxyHost = "127.0.0.1";
    HTTP.ProxyPort = "80\r\n";
    EXPECT_EQ(HTTP.HTTPMethod("GET", Target.BaseURL() + "/"), THTTPOutcome::NoConnection);
    EXPECT_EQ(Target.ConnectionCount(), 0);
}
} // namespace
