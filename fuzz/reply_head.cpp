// TReplyHeadCheck fed a reply's head split after each LF, as libcurl hands it
// over: a refusal stands and has its reason, a joined field holds no line
// end, a head taken has a status from 100 to 599, and the bounds and the
// bare-CR rule hold whatever the lines are.

#include "FuzzSupport.h"
#include "net/ReplyHead.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *Data, std::size_t Size)
{
    const std::string_view Head = Bytes(Data, Size);
    TReplyHeadCheck Check;
    bool Refused = false;
    std::size_t Bytes = 0;
    std::size_t Start = 0;
    while (Start < Head.size())
    {
        auto End = Head.find('\n', Start);
        End = End == std::string_view::npos ? Head.size() : End + 1;
        const std::string_view Line = Head.substr(Start, End - Start);
        Start = End;
        Bytes += Line.size();

        const auto Verdict = Check.Feed(Line);
        FUZZ_CHECK(!Refused || Verdict == TReplyHeadCheck::TVerdict::Refuse);
        Refused = Verdict == TReplyHeadCheck::TVerdict::Refuse;
        FUZZ_CHECK(Refused == (Check.Fault() != TReplyFault::None));
        const int Status = Check.Head().Status;
        FUZZ_CHECK(Status == 0 || (Status >= 100 && Status <= 599));
        if (Bytes > TReplyHeadCheck::MaxHeadBytes)
            FUZZ_CHECK(Refused);

        std::string_view Body = Line;
        if (Body.ends_with('\n'))
            Body.remove_suffix(Body.ends_with("\r\n") ? 2 : 1);
        if (Body.find('\r') != std::string_view::npos)
            FUZZ_CHECK(Refused);
        if (Verdict == TReplyHeadCheck::TVerdict::Join)
            FUZZ_CHECK(Check.LastField().find_first_of("\r\n") == std::string::npos);
        if (Verdict == TReplyHeadCheck::TVerdict::Join ||
            Verdict == TReplyHeadCheck::TVerdict::Drop)
            FUZZ_CHECK(Line.front() == ' ' || Line.front() == '\t');
    }
    return 0;
}
