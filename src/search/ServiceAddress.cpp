// The diary's address as sent and the service's address as built on.

#include "search/ServiceAddress.h"

#include "net/TextPlus.h"
#include "text/Win1251.h"

#include <cstddef>

std::string DiaryAddressSent(std::string_view Typed)
{
    return ToWin1251(Typed);
}

std::string ServiceBaseOf(std::string Address)
{
    while (Address.size() > 1 && Address.back() == '/')
        Address.pop_back();
    return Address;
}

namespace
{
// The value of field Name in Query ("a=1&b=2"), or nothing.
std::string_view QueryField(std::string_view Query, std::string_view Name)
{
    while (!Query.empty())
    {
        const std::size_t End = Query.find('&');
        const std::string_view Field = Query.substr(0, End);
        if (Field.size() > Name.size() && Field.starts_with(Name) && Field[Name.size()] == '=')
            return Field.substr(Name.size() + 1);
        if (End == std::string_view::npos)
            break;
        Query.remove_prefix(End + 1);
    }
    return {};
}
} // namespace

std::string DiaryNameOf(std::string_view Typed)
{
    std::string_view Address = Trimmed(Typed, AddressBlanks);
    Address = Address.substr(0, Address.find('#'));
    if (const std::size_t Query = Address.find('?'); Query != std::string_view::npos)
    {
        if (const std::string_view Nick = QueryField(Address.substr(Query + 1), "nick");
            !Nick.empty())
            return std::string(Nick);
        Address = Address.substr(0, Query);
    }
    if (const std::size_t Scheme = Address.find("://");
        Scheme != std::string_view::npos &&
        Address.substr(0, Scheme).find('/') == std::string_view::npos)
        Address.remove_prefix(Scheme + 3);
    while (Address.ends_with('/'))
        Address.remove_suffix(1);
    return std::string(Address.substr(Address.rfind('/') + 1));
}
