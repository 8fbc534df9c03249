// The diary's address as sent and the service's address as built on.

#include "search/ServiceAddress.h"

#include "text/Win1251.h"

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
