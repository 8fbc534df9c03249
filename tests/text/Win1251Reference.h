#pragma once

// The system's own Windows-1251 codec (glibc's iconv) as the reference the
// built-in table must match, with the two rules of ours on top: the byte
// the code page leaves unassigned stands for the C1 control of its number,
// and a default-ignorable character the code page lacks is left out.

#include <iconv.h>
#include <unictype.h>

#include <cstddef>
#include <stdexcept>
#include <string>

class TReferenceCodec
{
public:
    TReferenceCodec(const char *To, const char *From) : FHandle(iconv_open(To, From))
    {
        if (FHandle == reinterpret_cast<iconv_t>(-1))
            throw std::runtime_error("iconv_open");
    }
    ~TReferenceCodec() { iconv_close(FHandle); }
    TReferenceCodec(const TReferenceCodec &) = delete;
    TReferenceCodec &operator=(const TReferenceCodec &) = delete;

    // The whole text converted, or false at the first character it cannot.
    bool Convert(const std::string &In, std::string &Out)
    {
        iconv(FHandle, nullptr, nullptr, nullptr, nullptr);
        Out.assign(In.size() * 4 + 4, '\0');
        char *From = const_cast<char *>(In.data());
        std::size_t InLeft = In.size();
        char *To = Out.data();
        std::size_t OutLeft = Out.size();
        const bool Whole =
            iconv(FHandle, &From, &InLeft, &To, &OutLeft) != static_cast<std::size_t>(-1);
        Out.resize(Out.size() - OutLeft);
        return Whole;
    }

private:
    iconv_t FHandle;
};

inline std::string Utf8Of(char32_t Code)
{
    std::string Text;
    if (Code < 0x80)
        Text += static_cast<char>(Code);
    else if (Code < 0x800)
    {
        Text += static_cast<char>(0xC0 | (Code >> 6));
        Text += static_cast<char>(0x80 | (Code & 0x3F));
    }
    else if (Code < 0x10000)
    {
        Text += static_cast<char>(0xE0 | (Code >> 12));
        Text += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
        Text += static_cast<char>(0x80 | (Code & 0x3F));
    }
    else
    {
        Text += static_cast<char>(0xF0 | (Code >> 18));
        Text += static_cast<char>(0x80 | ((Code >> 12) & 0x3F));
        Text += static_cast<char>(0x80 | ((Code >> 6) & 0x3F));
        Text += static_cast<char>(0x80 | (Code & 0x3F));
    }
    return Text;
}

inline std::string ReferenceDecode(const std::string &Bytes)
{
    static TReferenceCodec Decoder("UTF-8", "WINDOWS-1251");
    std::string Text;
    for (const char Byte : Bytes)
    {
        std::string One;
        if (Decoder.Convert(std::string(1, Byte), One))
            Text += One;
        else
            Text += Utf8Of(static_cast<unsigned char>(Byte));
    }
    return Text;
}

inline std::string ReferenceEncode(char32_t Code)
{
    static TReferenceCodec Encoder("WINDOWS-1251", "UTF-8");
    if (Code == 0x98)
        return "\x98";
    std::string Bytes;
    if (Encoder.Convert(Utf8Of(Code), Bytes))
        return Bytes;
    return uc_is_property_default_ignorable_code_point(Code) ? "" : "\x1a";
}
