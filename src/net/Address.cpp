// Address parsing and encoding by our own rules of what the client sends,
// byte for byte; a relative reference resolved on libcurl's URL API.

#include "net/Address.h"

#include "net/TextPlus.h"
#include "platform/Sockets.h"

#include <curl/curl.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace
{
constexpr char HexDigits[] = "0123456789ABCDEF";

bool IsAlpha(char C)
{
    return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z');
}

bool IsDigit(char C)
{
    return C >= '0' && C <= '9';
}

std::string Lowered(std::string_view Text)
{
    std::string Result(Text);
    for (char &C : Result)
        C = LowerASCII(C);
    return Result;
}

// The one percent-encoder; Keeps says which bytes stand as they are.
// curl_easy_escape knows only a query value's set, and a request target must
// keep its "/", "?" and "%" as they came.
std::string PercentEncoded(const std::string &Text, bool (*Keeps)(unsigned char Byte))
{
    std::string Result;
    Result.reserve(Text.size());
    for (char C : Text)
    {
        const auto Byte = static_cast<unsigned char>(C);
        if (Keeps(Byte))
        {
            Result += C;
            continue;
        }
        Result += '%';
        Result += HexDigits[Byte >> 4];
        Result += HexDigits[Byte & 0x0F];
    }
    return Result;
}

// What HTTP allows unescaped in a request target.
bool TargetKeeps(unsigned char Byte)
{
    if (Byte <= 0x20 || Byte >= 0x7F)
        return false;
    return std::string_view("\"<>\\^`{|}").find(static_cast<char>(Byte)) == std::string_view::npos;
}

// RFC 3986's unreserved characters.
bool ComponentKeeps(unsigned char Byte)
{
    const char C = static_cast<char>(Byte);
    return IsAlpha(C) || IsDigit(C) || C == '-' || C == '.' || C == '_' || C == '~';
}

// The length of a leading "scheme:" (RFC 3986 scheme characters), 0 when none.
std::size_t SchemeLength(std::string_view Text)
{
    if (Text.empty() || !IsAlpha(Text[0]))
        return 0;
    std::size_t I = 1;
    while (I < Text.size() && (IsAlpha(Text[I]) || IsDigit(Text[I]) || Text[I] == '+' ||
                               Text[I] == '-' || Text[I] == '.'))
        ++I;
    return I < Text.size() && Text[I] == ':' ? I : 0;
}

int DefaultPort(const std::string &Scheme)
{
    return Scheme == "https" ? 443 : 80;
}

bool IsIPv4Literal(const std::string &Host)
{
    unsigned char Address[4];
    return ParseNumericAddress(4, Host, Address);
}

bool IsIPv6Literal(const std::string &Host)
{
    if (Host.size() < 3 || Host.front() != '[' || Host.back() != ']')
        return false;
    unsigned char Address[16];
    return ParseNumericAddress(6, Host.substr(1, Host.size() - 2), Address);
}

std::optional<int> ParsePort(std::string_view Text)
{
    const std::optional<std::int64_t> Port = Text.size() <= 5 ? DigitsNumber(Text) : std::nullopt;
    if (!Port || *Port < 1 || *Port > 65535)
        return std::nullopt;
    return static_cast<int>(*Port);
}

struct TURLDeleter
{
    void operator()(CURLU *Handle) const { curl_url_cleanup(Handle); }
};
using TURLHandle = std::unique_ptr<CURLU, TURLDeleter>;

std::string WithoutFragment(const std::string &URL)
{
    return URL.substr(0, URL.find('#'));
}
} // namespace

std::string TAddress::HostLine() const
{
    if (Port == DefaultPort(Scheme))
        return Host;
    return Host + ":" + std::to_string(Port);
}

std::string TAddress::ToURL() const
{
    return Scheme + "://" + HostLine() + Target;
}

bool IsValidHostName(const std::string &Host)
{
    std::string_view Name = Host;
    if (!Name.empty() && Name.back() == '.')
        Name.remove_suffix(1);
    if (Name.empty() || Name.size() > 253)
        return false;
    std::string_view LastLabel;
    while (true)
    {
        auto Dot = Name.find('.');
        std::string_view Label = Name.substr(0, Dot);
        if (Label.empty() || Label.size() > 63 || Label.front() == '-' || Label.back() == '-')
            return false;
        for (char C : Label)
            if (!IsAlpha(C) && !IsDigit(C) && C != '-' && C != '_')
                return false;
        LastLabel = Label;
        if (Dot == std::string_view::npos)
            break;
        Name.remove_prefix(Dot + 1);
    }
    // A last label that is a number, decimal or hexadecimal (2130706433, 127.1,
    // 0x7f000001, 127.0.0.0x1), makes the whole an IPv4 address in some form,
    // which the resolver would accept; only the dotted-decimal literal is taken,
    // and not here.
    std::string_view Digits = LastLabel;
    auto IsNumberDigit = IsDigit;
    if (Digits.size() >= 2 && Digits[0] == '0' && (Digits[1] == 'x' || Digits[1] == 'X'))
    {
        Digits.remove_prefix(2);
        IsNumberDigit = [](char C)
        { return IsDigit(C) || (C >= 'a' && C <= 'f') || (C >= 'A' && C <= 'F'); };
    }
    for (char C : Digits)
        if (!IsNumberDigit(C))
            return true;
    return false;
}

std::string EncodeTarget(const std::string &Text)
{
    return PercentEncoded(Text, TargetKeeps);
}

std::string EncodeComponent(const std::string &Text)
{
    return PercentEncoded(Text, ComponentKeeps);
}

std::optional<TAddress> ParseAddress(const std::string &Text)
{
    std::string_view Rest = Trimmed(Text, AddressBlanks);
    TAddress Address;
    Address.Scheme = "http";
    std::size_t Scheme = SchemeLength(Rest);
    bool SchemeGiven = Scheme > 0 && Rest.substr(Scheme, 3) == "://";
    if (SchemeGiven)
    {
        Address.Scheme = Lowered(Rest.substr(0, Scheme));
        if (Address.Scheme != "http" && Address.Scheme != "https")
            return std::nullopt;
        Rest.remove_prefix(Scheme + 3);
    }

    auto AuthorityEnd = Rest.find_first_of("/?#");
    std::string_view Authority = Rest.substr(0, AuthorityEnd);
    std::string_view Target =
        AuthorityEnd == std::string_view::npos ? std::string_view() : Rest.substr(AuthorityEnd);
    Target = Target.substr(0, Target.find('#'));

    // User information is never sent: the request carries no Authorization line.
    // Without a scheme an "@" is no such thing ("mailto:a@b" is no address of ours).
    if (auto At = Authority.rfind('@'); At != std::string_view::npos && SchemeGiven)
        Authority.remove_prefix(At + 1);

    std::string_view PortText;
    std::size_t HostEnd = Authority.size();
    if (!Authority.empty() && Authority.front() == '[')
    {
        auto Close = Authority.find(']');
        if (Close == std::string_view::npos)
            return std::nullopt;
        HostEnd = Close + 1;
        if (HostEnd < Authority.size() && Authority[HostEnd] != ':')
            return std::nullopt;
    }
    else if (auto Colon = Authority.find(':'); Colon != std::string_view::npos)
    {
        HostEnd = Colon;
    }
    Address.Host = std::string(Authority.substr(0, HostEnd));
    if (HostEnd < Authority.size())
        PortText = Authority.substr(HostEnd + 1);

    if (!IsValidHostName(Address.Host) && !IsIPv4Literal(Address.Host) &&
        !IsIPv6Literal(Address.Host))
        return std::nullopt;

    Address.Port = DefaultPort(Address.Scheme);
    if (!PortText.empty())
    {
        auto Port = ParsePort(PortText);
        if (!Port)
            return std::nullopt;
        Address.Port = *Port;
    }

    std::string Path;
    if (Target.empty() || Target.front() != '/')
        Path += '/';
    Path.append(Target);
    Address.Target = EncodeTarget(Path);
    return Address;
}

std::optional<std::string> ResolveAddress(const std::string &Base, const std::string &Reference)
{
    auto BaseAddress = ParseAddress(Base);
    if (!BaseAddress)
        return std::nullopt;
    std::string BaseURL = BaseAddress->ToURL();

    std::string Relative = EncodeTarget(std::string(Trimmed(Reference, AddressBlanks)));
    // The URL parser takes these two wrongly: an empty reference and a bare
    // fragment both mean the base document itself.
    if (Relative.empty())
        return BaseURL;
    if (Relative.front() == '#')
        return BaseURL + Relative;

    // The URL parser mends some references that name no host ("http:///x",
    // "///x"); those are refused here.
    if (std::size_t Scheme = SchemeLength(Relative); Scheme > 0)
    {
        std::string Name = Lowered(std::string_view(Relative).substr(0, Scheme));
        if ((Name != "http" && Name != "https") || !ParseAddress(WithoutFragment(Relative)))
            return std::nullopt;
    }
    else if (Relative.starts_with("//") &&
             !ParseAddress(BaseAddress->Scheme + ":" + WithoutFragment(Relative)))
    {
        return std::nullopt;
    }

    TURLHandle Handle(curl_url());
    if (!Handle || curl_url_set(Handle.get(), CURLUPART_URL, BaseURL.c_str(), 0) != CURLUE_OK ||
        curl_url_set(Handle.get(), CURLUPART_URL, Relative.c_str(), 0) != CURLUE_OK)
        return std::nullopt;

    char *Scheme = nullptr;
    char *Whole = nullptr;
    std::optional<std::string> Result;
    if (curl_url_get(Handle.get(), CURLUPART_SCHEME, &Scheme, 0) == CURLUE_OK &&
        curl_url_get(Handle.get(), CURLUPART_URL, &Whole, 0) == CURLUE_OK)
    {
        std::string Name = Lowered(Scheme);
        if ((Name == "http" || Name == "https") && ParseAddress(WithoutFragment(Whole)))
            Result = std::string(Whole);
    }
    curl_free(Scheme);
    curl_free(Whole);
    return Result;
}
